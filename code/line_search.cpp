#include "code/line_search.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "code/characters.h"
#include "code/utf8.h"

namespace tessaly::code {

namespace {

Pattern CompileTarget(const std::string& target, FindOptions options) {
  if (options.matchCase && options.patternSearch) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  return options.patternSearch ? Pattern::Compile(target)
                               : Pattern::Literal(target, options.matchCase);
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar c = DecodeChar(text, i);
    const char32_t lower = FoldCase(c.code);
    if (lower == c.code) {
      folded.append(text.substr(i, c.next - i));  // also keeps malformed bytes as they are
    } else {
      AppendUtf8(folded, lower);
    }
    i = c.next;
  }
  return folded;
}

LineSearcher::LineSearcher(std::string target, FindOptions options)
    : target_(std::move(target)), options_(options), pattern_(CompileTarget(target_, options_)) {
  // A case-sensitive literal is found byte for byte (SearchExact), so all of it is required.
  // Otherwise only ASCII characters are: they match ASCII bytes only, in place.
  run_ = (options_.matchCase && !options_.wholeWord) ? target_ : pattern_.LongestPlainRun();
  if (!run_.empty()) {
    runFinder_.emplace(run_, !RunMatchesCase());
  }
  if (!options_.patternSearch && !target_.empty() && IsAscii(target_)) {
    literal_.emplace(target_, !options_.matchCase);
  }
  // No character outside ASCII folds to one inside it, so an ASCII character of the target
  // shows in every matching line as itself or, with case ignored, as its other case.
  int best = 0;
  for (const char32_t c : pattern_.RequiredCharacters()) {
    if (c >= 0x80 || (best != 0 && CommonnessInCode(c) >= best)) {
      continue;
    }
    best = CommonnessInCode(c);
    required_[0] = static_cast<char>(c);
    requiredCount_ = 1;
    if (!pattern_.MatchCase() && c >= 'a' && c <= 'z') {
      required_[1] = static_cast<char>(c - 0x20);
      requiredCount_ = 2;
    }
  }
}

bool LineSearcher::MayMatch(std::string_view line, std::size_t from, std::size_t limit) const {
  const char* begin = line.data() + from;
  const std::size_t size = limit - from;
  for (int i = 0; i < requiredCount_; ++i) {
    if (std::memchr(begin, required_[i], size) != nullptr) {
      return true;
    }
  }
  return requiredCount_ == 0;
}

std::optional<LineMatch> LineSearcher::Search(std::string_view line, std::size_t from,
                                              std::size_t limit) const {
  return Search(line, from, limit, IsAscii(line));
}

std::optional<LineMatch> LineSearcher::Search(std::string_view line, std::size_t from,
                                              std::size_t limit, bool ascii) const {
  return Search(line, from, limit, ascii, scratch_);
}

std::optional<LineMatch> LineSearcher::Search(std::string_view line, std::size_t from,
                                              std::size_t limit, bool ascii,
                                              SearchScratch& scratch) const {
  if (target_.empty()) {
    return std::nullopt;
  }
  limit = std::min(limit, line.size());
  if (from > limit) {
    return std::nullopt;
  }
  // Lines that cannot match are passed over before any decoding or matching; an ASCII line
  // searched for one run of text, and a literal target, get the same look inside the matcher.
  if (!literal_ && !(ascii && pattern_.ScansAsciiLinesFast()) && !MayMatch(line, from, limit)) {
    return std::nullopt;
  }
  if (options_.matchCase && !options_.wholeWord) {
    return SearchExact(line, from, limit);
  }
  if (literal_) {
    bool decided = true;
    auto match = SearchLiteral(line, from, limit, decided);
    if (decided) {
      return match;
    }
  }
  if (ascii) {
    const auto span = pattern_.Find(LineChars::Ascii(line), from, limit, options_.wholeWord);
    if (!span) {
      return std::nullopt;
    }
    return LineMatch{span->begin, span->end};
  }
  scratch.codes.clear();
  scratch.offsets.clear();
  for (std::size_t i = 0; i < line.size();) {
    const DecodedChar c = DecodeChar(line, i);
    scratch.codes.push_back(c.code);
    scratch.offsets.push_back(static_cast<std::uint32_t>(i));
    i = c.next;
  }
  scratch.offsets.push_back(static_cast<std::uint32_t>(line.size()));
  // The first character starting at or after `from`, and the characters that end by `limit`.
  const auto fromChar = static_cast<std::size_t>(
      std::lower_bound(scratch.offsets.begin(), scratch.offsets.end(), from) -
      scratch.offsets.begin());
  const auto limitChar = static_cast<std::size_t>(
      std::upper_bound(scratch.offsets.begin(), scratch.offsets.end(), limit) -
      scratch.offsets.begin() - 1);
  const auto span = pattern_.Find(LineChars::Decoded(scratch.codes.data(), scratch.codes.size()),
                                  fromChar, limitChar, options_.wholeWord);
  if (!span) {
    return std::nullopt;
  }
  return LineMatch{scratch.offsets[span->begin], scratch.offsets[span->end]};
}

std::optional<LineMatch> LineSearcher::SearchLiteral(std::string_view line, std::size_t from,
                                                     std::size_t limit, bool& decided) const {
  decided = true;
  const std::string_view window = line.substr(0, limit);
  const std::size_t n = target_.size();
  for (std::size_t at = literal_->Find(window, from); at != std::string_view::npos;
       at = literal_->Find(window, at + 1)) {
    const std::size_t end = at + n;
    if (!options_.wholeWord) {
      return LineMatch{at, end};
    }
    // The characters around the match, seen past the searched range as the IDE sees them.
    const auto before = static_cast<unsigned char>(at == 0 ? ' ' : line[at - 1]);
    const auto after = static_cast<unsigned char>(end == line.size() ? ' ' : line[end]);
    if (before >= 0x80 || after >= 0x80) {
      decided = false;
      return std::nullopt;
    }
    if (!IsWordCharacter(before) && !IsWordCharacter(after)) {
      return LineMatch{at, end};
    }
  }
  return std::nullopt;
}

std::optional<LineMatch> LineSearcher::SearchExact(std::string_view line, std::size_t from,
                                                   std::size_t limit) const {
  const std::size_t n = target_.size();
  const std::string_view window = line.substr(0, limit);
  for (std::size_t at = window.find(target_, from); at != std::string_view::npos;
       at = window.find(target_, at + 1)) {
    // A match must not begin in the middle of a character.
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) {
      return LineMatch{at, at + n};
    }
  }
  return std::nullopt;
}

}  // namespace tessaly::code
