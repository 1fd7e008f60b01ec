#pragma once

// The search target of CodeModule.Find compiled once per search: a literal text, or a pattern in
// the wildcard syntax of VB's Like operator (? one character, * any run, # one digit, [list],
// [!list], ranges a-z). Matching runs in time linear in the line for each part of the pattern
// between stars: no backtracking.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::code {

// A line as a sequence of characters indexed from 0: its bytes when the line is ASCII, else its
// decoded characters (which the caller owns).
class LineChars {
 public:
  static LineChars Ascii(std::string_view line) { return LineChars(line, nullptr, line.size()); }
  static LineChars Decoded(const char32_t* codes, std::size_t count) {
    return LineChars({}, codes, count);
  }

  std::size_t size() const { return size_; }
  char32_t operator[](std::size_t i) const {
    return codes_ != nullptr ? codes_[i] : static_cast<unsigned char>(bytes_[i]);
  }
  bool IsAscii() const { return codes_ == nullptr; }
  std::string_view Bytes() const { return bytes_; }

 private:
  LineChars(std::string_view bytes, const char32_t* codes, std::size_t size)
      : bytes_(bytes), codes_(codes), size_(size) {}

  std::string_view bytes_;
  const char32_t* codes_;
  std::size_t size_;
};

// A match as character indices [begin, end) into a line.
struct CharSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const CharSpan&, const CharSpan&) = default;
};

// Bytes of which every line holding a match has one, for passing over the other lines: a byte of
// `bytes`, and with `followedBy` a byte of bytes right before a byte of followedBy.
struct RequiredBytes {
  std::array<bool, 256> bytes{};
  std::optional<std::array<bool, 256>> followedBy;
};

// How common an ASCII character is in VB code, roughly (higher is more common): the search looks
// for the rarest character of a target first.
int CommonnessInCode(char32_t c);

class Pattern {
 public:
  // Compiles a Like pattern; letter case is ignored the way Like ignores it: characters are
  // compared folded (FoldCase), the bounds of a range too, before the range is checked; "#"
  // takes the digits 0-9 and U+FF10-U+FF19. Every element takes exactly one character, so a
  // pattern's runs have a fixed width: unlike Like, "ß", "æ", "œ" and "þ" do not equal "ss",
  // "ae", "oe" and "th". Throws base::Error "Invalid pattern string" for a descending range and
  // "Unmatched brackets in search string" for an unclosed "[".
  static Pattern Compile(std::string_view like);
  // Every character of text stands for itself; letter case is ignored unless matchCase.
  static Pattern Literal(std::string_view text, bool matchCase);

  // The match in line whose start is the leftmost at or after `from` and that ends at or before
  // `limit`. From that start each * takes the shortest run that lets the rest match; a trailing
  // * takes the rest of the line up to the limit. With wholeWord the match must have no word
  // character right before and right after it (see IsWordCharacter). Empty matches are never
  // reported.
  std::optional<CharSpan> Find(const LineChars& line, std::size_t from, std::size_t limit,
                               bool wholeWord) const;

  // Characters that every match holds (its plain characters, as they are compared: folded unless
  // matchCase), for passing over lines that cannot match.
  std::vector<char32_t> RequiredCharacters() const;
  // The longest run of plain ASCII characters that stand next to each other in the pattern, as
  // they are compared (small letters unless matchCase); every match holds it. Empty when the
  // pattern has no plain ASCII character.
  std::string LongestPlainRun() const;
  // For a pattern without a plain ASCII character: bytes that every matching line holds. Those of
  // two neighbouring elements of a run when a run has two (the pair least often met), else those
  // of the rarest element; each element's class with every byte of a character outside ASCII.
  // None when a run holds a plain ASCII character or the pattern has no element.
  std::optional<code::RequiredBytes> RequiredBytes() const { return RequiredBytes(nullptr); }
  // The same for text in a single-byte code page that keeps ASCII, whose bytes 0x80 to 0xFF stand
  // for the characters highCharacters[0..127]: a class takes such a byte only when it takes its
  // character. None: bytes of UTF-8, every one of 0x80 and above taken.
  std::optional<code::RequiredBytes> RequiredBytes(
      const std::array<char32_t, 128>* highCharacters) const;
  bool MatchCase() const { return matchCase_; }
  // True when an ASCII line is searched with memchr anyway: the pattern is one run without
  // stars and holds a plain ASCII character.
  bool ScansAsciiLinesFast() const {
    return segments_.size() == 1 && !leadingStar_ && !trailingStar_ && anchors_[0].count > 0;
  }

 private:
  enum class Kind : std::uint8_t { Char, Any, Digit, List };
  struct Element {
    Kind kind = Kind::Char;
    char32_t code = 0;        // Char: the character, folded unless matchCase
    std::uint32_t list = 0;   // List: index into lists_
    std::uint32_t ascii = 0;  // index into asciiClasses_: the ASCII bytes the element matches
  };
  // Whether each ASCII byte matches an element, so that an ASCII line is matched by looking up
  // each byte instead of going through the element's kind.
  using AsciiClass = std::array<bool, 128>;
  using Segment = std::vector<Element>;
  struct CharList {
    bool negated = false;
    std::bitset<128> ascii;                             // membership of ASCII characters
    std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive, bounds folded
  };

  // The rarest plain ASCII character of a run, at its offset in the run; found with memchr in
  // either letter case when case is ignored. count 0: the run has none.
  // Without a plain character, the run's rarest element (a digit, a short list) is the anchor:
  // an ASCII line is scanned for the bytes of its class (classAnchor true).
  struct Anchor {
    std::size_t offset = 0;
    char bytes[2] = {0, 0};
    int count = 0;
    bool classAnchor = false;
  };
  void ChooseAnchors();
  void BuildAsciiClasses();
  const AsciiClass& ClassOf(const Element& element) const { return asciiClasses_[element.ascii]; }
  // Matches through the class for an ASCII character.
  bool Accepts(const Element& element, char32_t c) const {
    return c < 128 ? ClassOf(element)[c] : Matches(element, c);
  }

  bool Matches(const Element& element, char32_t c) const;
  bool MatchesAt(const Segment& segment, const LineChars& line, std::size_t at) const;
  // The first position q in [from, last] where the first element of segment matches.
  std::optional<std::size_t> NextCandidate(const Segment& segment, const LineChars& line,
                                           std::size_t from, std::size_t last) const;
  // The earliest placement q >= from of the segment ending by limit; with wordBefore/wordAfter
  // the characters around it must not be word characters.
  std::optional<std::size_t> FindSegment(std::size_t index, const LineChars& line, std::size_t from,
                                         std::size_t limit, bool wordBefore, bool wordAfter) const;

  std::vector<Segment> segments_;  // the runs between stars, in order
  std::vector<Anchor> anchors_;    // one for each run
  std::vector<CharList> lists_;
  std::vector<AsciiClass> asciiClasses_;
  bool leadingStar_ = false;
  bool trailingStar_ = false;
  bool matchCase_ = false;
};

}  // namespace tessaly::code
