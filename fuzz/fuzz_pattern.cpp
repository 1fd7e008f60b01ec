// The pattern compiler and matcher and the literal search, against a plain table-driven matcher
// of the same semantics on short inputs. Input: one byte of flags, the target, a NUL byte, the
// line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "code/characters.h"
#include "code/line_search.h"
#include "code/utf8.h"

namespace {

using tessaly::code::DecodeChar;
using tessaly::code::FoldCase;
using tessaly::code::IsAscii;
using tessaly::code::IsWordCharacter;

std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = DecodeChar(text, i);
    codes.push_back(c.code);
    i = c.next;
  }
  return codes;
}

// A pattern token of the reference: kind '*', '?', '#', 'L' (list), 'C' (character, case
// ignored), 'X' (character, exact).
struct Token {
  explicit Token(char k, char32_t c = 0) : kind(k), code(c) {}
  char kind;
  char32_t code;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

// The reference parse; nullopt when the pattern is malformed.
std::optional<std::vector<Token>> Parse(const std::vector<char32_t>& p) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '*' || p[i] == '?' || p[i] == '#') {
      tokens.emplace_back(static_cast<char>(p[i]));
    } else if (p[i] == '[') {
      Token t('L');
      std::size_t j = i + 1;
      if (j + 1 < p.size() && p[j] == '!' && p[j + 1] != ']') {
        t.negated = true;
        ++j;
      }
      // Case is ignored: bounds are folded before a range is checked.
      for (; j < p.size() && p[j] != ']';) {
        if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
          if (FoldCase(p[j + 2]) < FoldCase(p[j])) {
            return std::nullopt;
          }
          t.ranges.emplace_back(FoldCase(p[j]), FoldCase(p[j + 2]));
          j += 3;
        } else {
          t.ranges.emplace_back(FoldCase(p[j]), FoldCase(p[j]));
          ++j;
        }
      }
      if (j >= p.size()) {
        return std::nullopt;
      }
      i = j;
      if (!t.ranges.empty() || t.negated) {
        tokens.push_back(t);
      }
    } else {
      tokens.emplace_back('C', p[i]);
    }
  }
  return tokens;
}

bool In(const Token& t, char32_t c) {
  for (const auto& [lo, hi] : t.ranges) {
    if (FoldCase(c) >= lo && FoldCase(c) <= hi) {
      return true;
    }
  }
  return false;
}

bool One(const Token& t, char32_t c) {
  switch (t.kind) {
    case '?':
      return true;
    case '#':
      return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19);  // and full-width digits
    case 'L':
      return In(t, c) != t.negated;
    case 'X':
      return c == t.code;
    default:
      return FoldCase(c) == FoldCase(t.code);
  }
}

// Whether the tokens match text[begin, end) exactly: a table of whether tokens[k..] match
// text[i, end), filled from the end, so that runs of stars cost no more than other tokens.
bool Exact(const std::vector<Token>& tokens, const std::vector<char32_t>& text, std::size_t begin,
           std::size_t end) {
  const std::size_t count = tokens.size();
  std::vector<std::vector<char>> rest(count + 1, std::vector<char>(end + 2, 0));
  rest[count][end] = 1;
  for (std::size_t k = count; k-- > 0;) {
    for (std::size_t i = end + 1; i-- > begin;) {
      if (tokens[k].kind == '*') {
        rest[k][i] = static_cast<char>(rest[k + 1][i] != 0 || (i < end && rest[k][i + 1] != 0));
      } else {
        rest[k][i] =
            static_cast<char>(i < end && One(tokens[k], text[i]) && rest[k + 1][i + 1] != 0);
      }
    }
  }
  return rest[0][begin] != 0;
}

std::optional<std::pair<std::size_t, std::size_t>> Reference(const std::vector<Token>& tokens,
                                                             const std::vector<char32_t>& text,
                                                             std::size_t from, std::size_t limit,
                                                             bool wholeWord) {
  const bool trailing = !tokens.empty() && tokens.back().kind == '*';
  const auto word = [&](std::size_t i) { return IsWordCharacter(text[i]); };
  for (std::size_t s = from; s < limit; ++s) {
    if (wholeWord && s > 0 && word(s - 1)) {
      continue;
    }
    for (std::size_t e = trailing ? limit : s + 1; e <= limit; ++e) {
      if (wholeWord && e < text.size() && word(e)) {
        continue;
      }
      if (Exact(tokens, text, s, e)) {
        return std::make_pair(s, e);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string target(rest.substr(0, split));
  const std::string_view line = split == std::string_view::npos ? "" : rest.substr(split + 1);
  const tessaly::code::FindOptions options{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  std::optional<tessaly::code::LineSearcher> searcher;
  try {
    searcher.emplace(target, options);
  } catch (const tessaly::base::Error&) {
    // Refused: match case with pattern search, or a malformed pattern.
    if (!(options.matchCase && options.patternSearch) && options.patternSearch &&
        Parse(Decode(target))) {
      std::abort();  // the reference accepts it
    }
    return 0;
  }
  // Search from every character start, as the project search resumes one column to the right
  // of each match: the plain and the ASCII path agree, and a match lies inside the range.
  std::vector<std::size_t> offsets;  // byte offsets of the characters, then the line's end
  for (std::size_t i = 0; i < line.size();) {
    offsets.push_back(i);
    i = DecodeChar(line, i).next;
  }
  offsets.push_back(line.size());
  const bool ascii = IsAscii(line);
  std::vector<std::optional<tessaly::code::LineMatch>> matches;
  for (const std::size_t from : offsets) {
    const auto match = searcher->Search(line, from, line.size());
    if (match && (match->begin < from || match->begin >= match->end || match->end > line.size())) {
      std::abort();
    }
    const auto told = searcher->Search(line, from, line.size(), ascii);
    if (match.has_value() != told.has_value() ||
        (match && (match->begin != told->begin || match->end != told->end))) {
      std::abort();
    }
    matches.push_back(match);
  }
  if (options.matchCase && options.patternSearch) {
    return 0;
  }
  std::optional<std::vector<Token>> tokens;
  if (options.patternSearch) {
    tokens = Parse(Decode(target));
  } else {
    // A literal target is a pattern of plain characters; with match case they compare exactly.
    tokens.emplace();
    for (const char32_t c : Decode(target)) {
      tokens->emplace_back(options.matchCase ? 'X' : 'C', c);
    }
    if (tokens->empty()) {
      return 0;  // an empty target finds nothing
    }
  }
  if (!tokens) {
    std::abort();  // accepted by the compiler, refused by the reference
  }
  const std::vector<char32_t> text = Decode(line);
  if (tokens->size() > 10 || text.size() > 24) {
    return 0;  // the reference tries every start and end
  }
  // The IDE's text is well-formed UTF-8; on malformed bytes an exact search compares bytes,
  // where the reference would compare replacement characters.
  for (const auto& codes : {Decode(target), text}) {
    for (const char32_t c : codes) {
      if (c == 0xFFFD) {
        return 0;
      }
    }
  }
  for (std::size_t k = 0; k < matches.size(); ++k) {
    const auto expected = Reference(*tokens, text, k, text.size(), options.wholeWord);
    const auto& match = matches[k];
    if (expected.has_value() != match.has_value()) {
      std::abort();
    }
    if (expected &&
        (offsets[expected->first] != match->begin || offsets[expected->second] != match->end)) {
      std::abort();
    }
  }
  return 0;
}
