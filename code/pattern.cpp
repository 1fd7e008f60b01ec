#include "code/pattern.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/error.h"
#include "code/characters.h"

namespace tessaly::code {

namespace {

std::vector<char32_t> DecodeAll(std::string_view text) {
  std::vector<char32_t> codes;
  codes.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar c = DecodeChar(text, i);
    codes.push_back(c.code);
    i = c.next;
  }
  return codes;
}

inline char32_t FoldFast(char32_t c) {
  if (c < 0x80) {
    return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  }
  return FoldCase(c);
}

bool InRanges(const std::vector<std::pair<char32_t, char32_t>>& ranges, char32_t c) {
  for (const auto& [low, high] : ranges) {
    if (c >= low && c <= high) {
      return true;
    }
  }
  return false;
}

// "#": the digits 0 to 9 and their full-width forms, as VB's Like takes them.
bool IsPatternDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19);
}

bool IsWordAt(const LineChars& line, std::size_t i) {
  return IsWordCharacter(line[i]);
}

}  // namespace

int CommonnessInCode(char32_t c) {
  // Small letters by their frequency in English-like identifiers and keywords, rarest first.
  static constexpr std::string_view kSmallByFrequency = "qzjxkvbpgwyfmculdhrsnioate";
  if (c == ' ') {
    return 1000;
  }
  if (c >= 'a' && c <= 'z') {
    return 100 + static_cast<int>(kSmallByFrequency.find(static_cast<char>(c)));
  }
  if (c >= 'A' && c <= 'Z') {
    return 40 + static_cast<int>(kSmallByFrequency.find(static_cast<char>(c + 0x20)));
  }
  if (c == '(' || c == ')' || c == '.' || c == '=' || c == ',' || c == '"' || c == '\'') {
    return 90;
  }
  return 30;  // digits and other punctuation
}

void Pattern::BuildAsciiClasses() {
  asciiClasses_.clear();
  std::size_t elements = 0;
  for (const Segment& segment : segments_) {
    elements += segment.size();
  }
  asciiClasses_.reserve(elements);
  for (Segment& segment : segments_) {
    for (Element& e : segment) {
      // Each kind's class written directly: a searcher is compiled for every module searched.
      AsciiClass table{};
      switch (e.kind) {
        case Kind::Char:
          if (e.code < 128) {
            table[e.code] = true;
            if (!matchCase_ && e.code >= 'a' && e.code <= 'z') {
              table[e.code - 0x20] = true;
            }
          }
          break;
        case Kind::Any:
          table.fill(true);
          break;
        case Kind::Digit:
          std::fill(table.begin() + '0', table.begin() + '9' + 1, true);
          break;
        case Kind::List: {
          const CharList& list = lists_[e.list];
          for (std::size_t c = 0; c < 128; ++c) {
            table[c] = list.ascii[c] != list.negated;
          }
          break;
        }
      }
      e.ascii = static_cast<std::uint32_t>(asciiClasses_.size());
      asciiClasses_.push_back(table);
    }
  }
}

namespace {

// How often an element's class of ASCII bytes meets a byte of code, roughly: the bytes it
// holds, weighted by how common each is (see CommonnessInCode).
int WeightOf(const std::array<bool, 128>& table) {
  int weight = 0;
  for (char32_t c = 0; c < 128; ++c) {
    if (table[c]) {
      weight += CommonnessInCode(c);
    }
  }
  return weight;
}

}  // namespace

void Pattern::ChooseAnchors() {
  BuildAsciiClasses();
  anchors_.assign(segments_.size(), Anchor{});
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    if (std::none_of(segments_[s].begin(), segments_[s].end(),
                     [](const Element& e) { return e.kind == Kind::Char && e.code < 0x80; })) {
      // No plain ASCII character: the element whose class is met least often.
      int least = 0;
      for (std::size_t k = 0; k < segments_[s].size(); ++k) {
        const int weight = WeightOf(ClassOf(segments_[s][k]));
        if (k == 0 || weight < least) {
          least = weight;
          anchors_[s].offset = k;
          anchors_[s].classAnchor = true;
        }
      }
      continue;
    }
    int best = 0;
    for (std::size_t k = 0; k < segments_[s].size(); ++k) {
      const Element& e = segments_[s][k];
      if (e.kind != Kind::Char || e.code >= 0x80 ||
          (best != 0 && CommonnessInCode(e.code) >= best)) {
        continue;
      }
      best = CommonnessInCode(e.code);
      Anchor& anchor = anchors_[s];
      anchor.offset = k;
      anchor.bytes[0] = static_cast<char>(e.code);
      anchor.count = 1;
      if (!matchCase_ && e.code >= 'a' && e.code <= 'z') {
        anchor.bytes[1] = static_cast<char>(e.code - 0x20);
        anchor.count = 2;
      }
    }
  }
}

Pattern Pattern::Literal(std::string_view text, bool matchCase) {
  Pattern pattern;
  pattern.matchCase_ = matchCase;
  Segment segment;
  for (const char32_t c : DecodeAll(text)) {
    segment.push_back(Element{Kind::Char, matchCase ? c : FoldCase(c), 0});
  }
  pattern.segments_.push_back(std::move(segment));
  pattern.ChooseAnchors();
  return pattern;
}

Pattern Pattern::Compile(std::string_view like) {
  Pattern pattern;
  const std::vector<char32_t> codes = DecodeAll(like);
  std::vector<Segment> segments(1);
  bool sawStar = false;
  bool anyElement = false;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t c = codes[i];
    if (c == '*') {
      if (!anyElement && !sawStar) {
        pattern.leadingStar_ = true;
      }
      sawStar = true;
      if (!segments.back().empty()) {
        segments.emplace_back();
      }
      continue;
    }
    if (c == '?') {
      segments.back().push_back(Element{Kind::Any, 0, 0});
    } else if (c == '#') {
      segments.back().push_back(Element{Kind::Digit, 0, 0});
    } else if (c == '[') {
      CharList list;
      std::size_t j = i + 1;
      // "!" negates only as the first character, and "[!]" is the list holding "!".
      if (j + 1 < codes.size() && codes[j] == '!' && codes[j + 1] != ']') {
        list.negated = true;
        ++j;
      }
      while (j < codes.size() && codes[j] != ']') {
        // Letter case is ignored as VB's Like ignores it: the characters of a list, and the
        // bounds of a range, are folded to small letters before the range is checked, so
        // "[a-Z]" is "[a-z]" and "[Z-a]" is the descending "[z-a]".
        const char32_t low = FoldCase(codes[j]);
        // "-" between two characters makes a range; at the start or the end it is literal.
        if (j + 2 < codes.size() && codes[j + 1] == '-' && codes[j + 2] != ']') {
          const char32_t high = FoldCase(codes[j + 2]);
          if (high < low) {
            throw base::Error(base::ErrorCode::kInvalidPattern);
          }
          list.ranges.emplace_back(low, high);
          j += 3;
        } else {
          list.ranges.emplace_back(low, low);
          ++j;
        }
      }
      if (j >= codes.size()) {
        throw base::Error(base::ErrorCode::kUnmatchedBrackets);
      }
      i = j;
      if (list.ranges.empty() && !list.negated) {
        continue;  // "[]" matches the empty string
      }
      for (char32_t a = 0; a < 128; ++a) {
        list.ascii[a] = InRanges(list.ranges, FoldFast(a));
      }
      pattern.lists_.push_back(std::move(list));
      segments.back().push_back(
          Element{Kind::List, 0, static_cast<std::uint32_t>(pattern.lists_.size() - 1)});
    } else {
      segments.back().push_back(Element{Kind::Char, FoldCase(c), 0});
    }
    anyElement = true;
  }
  pattern.trailingStar_ = sawStar && segments.back().empty();
  if (pattern.trailingStar_) {
    segments.pop_back();
  }
  // A leading star leaves no run before it; keep an empty first run so that segments_[0] is
  // always the run that must stand at the start of the match.
  if (pattern.leadingStar_ && !segments.empty() && !segments.front().empty()) {
    segments.insert(segments.begin(), Segment{});
  }
  if (segments.empty()) {
    segments.emplace_back();
  }
  pattern.segments_ = std::move(segments);
  pattern.ChooseAnchors();
  return pattern;
}

std::vector<char32_t> Pattern::RequiredCharacters() const {
  std::vector<char32_t> required;
  for (const Segment& segment : segments_) {
    for (const Element& e : segment) {
      if (e.kind == Kind::Char) {
        required.push_back(e.code);
      }
    }
  }
  return required;
}

std::string Pattern::LongestPlainRun() const {
  std::string longest;
  for (const Segment& segment : segments_) {
    std::string run;
    for (const Element& e : segment) {
      if (e.kind == Kind::Char && e.code < 0x80) {
        run += static_cast<char>(e.code);
        continue;
      }
      if (run.size() > longest.size()) {
        longest = run;
      }
      run.clear();
    }
    if (run.size() > longest.size()) {
      longest = run;
    }
  }
  return longest;
}

std::optional<RequiredBytes> Pattern::RequiredBytes(
    const std::array<char32_t, 128>* highCharacters) const {
  // The rarest element, and the rarest pair of neighbours, of all runs. A pair is rarer than
  // either of its elements; its weight is the product of theirs.
  const Element* rarest = nullptr;
  int least = 0;
  const Element* pair = nullptr;  // the first of the two
  long long leastPair = 0;
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    const Segment& segment = segments_[s];
    if (segment.empty()) {
      continue;
    }
    if (!anchors_[s].classAnchor) {
      return std::nullopt;  // the run's plain character is the better filter
    }
    const Element& e = segment[anchors_[s].offset];
    const int weight = WeightOf(ClassOf(e));
    if (rarest == nullptr || weight < least) {
      rarest = &e;
      least = weight;
    }
    for (std::size_t k = 0; k + 1 < segment.size(); ++k) {
      const long long product =
          static_cast<long long>(WeightOf(ClassOf(segment[k]))) * WeightOf(ClassOf(segment[k + 1]));
      if (pair == nullptr || product < leastPair) {
        pair = &segment[k];
        leastPair = product;
      }
    }
  }
  if (rarest == nullptr) {
    return std::nullopt;
  }
  // A character outside ASCII is bytes of 0x80 and above only (in a single-byte code page one
  // such byte), and no element takes a line break: the classes say which bytes a matching
  // character may begin or end with.
  const auto bytesOf = [this, highCharacters](const Element& element) {
    std::array<bool, 256> bytes{};
    for (std::size_t b = 0; b < 256; ++b) {
      if (b < 0x80) {
        bytes[b] = b != '\r' && b != '\n' && ClassOf(element)[b];
      } else {
        bytes[b] = highCharacters == nullptr || Accepts(element, (*highCharacters)[b - 0x80]);
      }
    }
    return bytes;
  };
  code::RequiredBytes required;
  if (pair != nullptr) {
    required.bytes = bytesOf(pair[0]);
    required.followedBy = bytesOf(pair[1]);
  } else {
    required.bytes = bytesOf(*rarest);
  }
  return required;
}

bool Pattern::Matches(const Element& element, char32_t c) const {
  switch (element.kind) {
    case Kind::Char:
      return (matchCase_ ? c : FoldFast(c)) == element.code;
    case Kind::Any:
      return true;
    case Kind::Digit:
      return IsPatternDigit(c);
    case Kind::List: {
      const CharList& list = lists_[element.list];
      const bool in = c < 128 ? list.ascii[c] : InRanges(list.ranges, FoldCase(c));
      return in != list.negated;
    }
  }
  return false;
}

bool Pattern::MatchesAt(const Segment& segment, const LineChars& line, std::size_t at) const {
  if (line.IsAscii()) {
    const std::string_view bytes = line.Bytes();
    for (std::size_t k = 0; k < segment.size(); ++k) {
      if (!ClassOf(segment[k])[static_cast<unsigned char>(bytes[at + k])]) {
        return false;
      }
    }
    return true;
  }
  for (std::size_t k = 0; k < segment.size(); ++k) {
    if (!Accepts(segment[k], line[at + k])) {
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> Pattern::NextCandidate(const Segment& segment, const LineChars& line,
                                                  std::size_t from, std::size_t last) const {
  const Element& first = segment.front();
  if (line.IsAscii()) {
    // The common case, scanned byte by byte through the element's class.
    const AsciiClass& table = ClassOf(first);
    const std::string_view bytes = line.Bytes();
    for (std::size_t q = from; q <= last; ++q) {
      if (table[static_cast<unsigned char>(bytes[q])]) {
        return q;
      }
    }
    return std::nullopt;
  }
  for (std::size_t q = from; q <= last; ++q) {
    if (Accepts(first, line[q])) {
      return q;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> Pattern::FindSegment(std::size_t index, const LineChars& line,
                                                std::size_t from, std::size_t limit,
                                                bool wordBefore, bool wordAfter) const {
  const Segment& segment = segments_[index];
  const std::size_t width = segment.size();
  if (width == 0 || limit < width || from > limit - width) {
    return std::nullopt;
  }
  const std::size_t last = limit - width;
  const Anchor& anchor = anchors_[index];
  const bool anchored = line.IsAscii() && anchor.count > 0;
  const bool classAnchored = anchor.classAnchor;
  // With an anchor, the next place of the anchor's byte in either case, found with memchr.
  const char* const bytes = line.Bytes().data();
  const char* next[2] = {nullptr, nullptr};
  const auto nextAnchor = [&](std::size_t q) -> std::optional<std::size_t> {
    const std::size_t at = q + anchor.offset;
    const std::size_t end = last + anchor.offset + 1;
    const char* best = nullptr;
    for (int i = 0; i < anchor.count; ++i) {
      if (next[i] == nullptr || next[i] < bytes + at) {
        next[i] = static_cast<const char*>(std::memchr(bytes + at, anchor.bytes[i], end - at));
        if (next[i] == nullptr) {
          next[i] = bytes + end;  // none left: stays past the end
        }
      }
      if (best == nullptr || next[i] < best) {
        best = next[i];
      }
    }
    if (best >= bytes + end) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(best - bytes) - anchor.offset;
  };
  // With a class anchor, the next place of a byte of its class.
  const auto nextOfClass = [&](std::size_t q) -> std::optional<std::size_t> {
    const Element& element = segment[anchor.offset];
    if (line.IsAscii()) {
      const AsciiClass& table = ClassOf(element);
      for (std::size_t at = q + anchor.offset; at <= last + anchor.offset; ++at) {
        if (table[static_cast<unsigned char>(bytes[at])]) {
          return at - anchor.offset;
        }
      }
      return std::nullopt;
    }
    for (std::size_t at = q + anchor.offset; at <= last + anchor.offset; ++at) {
      if (Accepts(element, line[at])) {
        return at - anchor.offset;
      }
    }
    return std::nullopt;
  };
  for (std::size_t q = from; q <= last; ++q) {
    const auto candidate = anchored        ? nextAnchor(q)
                           : classAnchored ? nextOfClass(q)
                                           : NextCandidate(segment, line, q, last);
    if (!candidate) {
      return std::nullopt;
    }
    q = *candidate;
    if (wordBefore && q > 0 && IsWordAt(line, q - 1)) {
      continue;
    }
    if (!MatchesAt(segment, line, q)) {
      continue;
    }
    if (wordAfter && q + width < line.size() && IsWordAt(line, q + width)) {
      continue;
    }
    return q;
  }
  return std::nullopt;
}

std::optional<CharSpan> Pattern::Find(const LineChars& line, std::size_t from, std::size_t limit,
                                      bool wholeWord) const {
  limit = std::min(limit, line.size());
  if (from >= limit) {
    return std::nullopt;
  }
  const bool hasStar = segments_.size() > 1 || leadingStar_ || trailingStar_;
  if (!hasStar) {
    const Segment& only = segments_.front();
    const auto at = FindSegment(0, line, from, limit, wholeWord, wholeWord);
    if (!at) {
      return std::nullopt;
    }
    return CharSpan{*at, *at + only.size()};
  }

  // The start: where the run before the first star matches, or the first possible position when
  // the pattern begins with a star.
  const Segment& head = segments_.front();
  std::size_t start = from;
  if (head.empty()) {
    if (wholeWord) {
      while (start < limit && start > 0 && IsWordAt(line, start - 1)) {
        ++start;
      }
    }
  } else {
    const auto at = FindSegment(0, line, from, limit, wholeWord, false);
    if (!at) {
      return std::nullopt;
    }
    start = *at;
  }
  // Every later run at its earliest place: the shortest star before it. When the runs cannot be
  // placed after this start they cannot be placed after any later one either.
  std::size_t position = start + head.size();
  const std::size_t middleEnd = trailingStar_ ? segments_.size() : segments_.size() - 1;
  for (std::size_t s = 1; s < middleEnd; ++s) {
    const auto at = FindSegment(s, line, position, limit, false, false);
    if (!at) {
      return std::nullopt;
    }
    position = *at + segments_[s].size();
  }
  std::size_t end = limit;
  if (trailingStar_) {
    if (wholeWord && end < line.size() && IsWordAt(line, end)) {
      return std::nullopt;
    }
  } else {
    const Segment& tail = segments_.back();
    const auto at = FindSegment(segments_.size() - 1, line, position, limit, false, wholeWord);
    if (!at) {
      return std::nullopt;
    }
    end = *at + tail.size();
  }
  if (end <= start) {
    return std::nullopt;
  }
  return CharSpan{start, end};
}

}  // namespace tessaly::code
