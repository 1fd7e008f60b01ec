#include "host/memory/module_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/error.h"

namespace tessaly::host::memory {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of the eight bytes of word equals b. Exact as a yes or no.
inline bool HasByte(std::uint64_t word, unsigned char b) {
  const std::uint64_t x = word ^ (kOnes * b);
  return ((x - kOnes) & ~x & kHighBits) != 0;
}

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

// The offset of the first LF or CR at or after `from`, or size when there is none. Eight bytes
// at a time past the bytes of a line, then byte by byte inside the word that holds the break.
std::size_t NextLineBreak(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + i, 8);
    if (HasByte(word, '\n') || HasByte(word, '\r')) {
      break;
    }
  }
  while (i < size && !IsLineBreak(data[i])) {
    ++i;
  }
  return i;
}

bool IsAscii(std::string_view text) {
  unsigned char all = 0;
  for (const char c : text) {
    all |= static_cast<unsigned char>(c);
  }
  return all < 0x80;
}

// Finds a run of bytes in a text, with ASCII letter case ignored when asked. Positions are looked
// at a block at a time for the run's first and last byte at the right distance, in a plain loop
// without branches that the compiler turns into vector instructions; only a block that holds
// such a pair is checked position by position.
class RunFinder {
 public:
  RunFinder(std::string_view run, bool ignoreAsciiCase) : run_(run) {
    for (std::size_t c = 0; c < kBytes; ++c) {
      const bool capital = c >= 'A' && c <= 'Z';
      fold_[c] = static_cast<unsigned char>(ignoreAsciiCase && capital ? c + ('a' - 'A') : c);
    }
    for (char& c : run_) {
      c = static_cast<char>(fold_[static_cast<unsigned char>(c)]);
    }
    first_ = static_cast<unsigned char>(run_.front());
    last_ = static_cast<unsigned char>(run_.back());
    // A small letter and its capital differ in the bit 0x20 only: with that bit set on the text's
    // byte, both compare equal to the small letter.
    firstCase_ = ignoreAsciiCase && IsSmallLetter(first_) ? 0x20 : 0;
    lastCase_ = ignoreAsciiCase && IsSmallLetter(last_) ? 0x20 : 0;
  }

  // The offset of the first occurrence that begins at or after `from`, or npos.
  std::size_t Find(std::string_view text, std::size_t from) const {
    const std::size_t m = run_.size();
    if (text.size() < m) {
      return std::string_view::npos;
    }
    const std::size_t starts = text.size() - m + 1;  // the positions where the run fits
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = from;
    for (; at + kBlock <= starts; at += kBlock) {
      unsigned char pairs = 0;
      for (std::size_t j = 0; j < kBlock; ++j) {
        const auto first = static_cast<unsigned char>(bytes[at + j] | firstCase_);
        const auto last = static_cast<unsigned char>(bytes[at + j + m - 1] | lastCase_);
        pairs |= static_cast<unsigned char>((first == first_) & (last == last_));
      }
      if (pairs != 0) {
        for (std::size_t j = 0; j < kBlock; ++j) {
          if (MatchesAt(text, at + j)) {
            return at + j;
          }
        }
      }
    }
    for (; at < starts; ++at) {
      if (MatchesAt(text, at)) {
        return at;
      }
    }
    return std::string_view::npos;
  }

 private:
  static constexpr std::size_t kBytes = 256;
  static constexpr std::size_t kBlock = 64;

  static bool IsSmallLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

  bool MatchesAt(std::string_view text, std::size_t at) const {
    for (std::size_t i = 0; i < run_.size(); ++i) {
      if (fold_[static_cast<unsigned char>(text[at + i])] != static_cast<unsigned char>(run_[i])) {
        return false;
      }
    }
    return true;
  }

  std::string run_;  // folded
  std::array<unsigned char, kBytes> fold_{};
  unsigned char first_ = 0;
  unsigned char last_ = 0;
  unsigned char firstCase_ = 0;
  unsigned char lastCase_ = 0;
};

}  // namespace

ModuleText::ModuleText(std::string code) : buffer_(std::move(code)) {
  const char* const data = buffer_.data();
  const std::size_t size = buffer_.size();
  const bool allAscii = IsAscii(buffer_);
  std::size_t begin = 0;
  while (begin < size) {
    std::size_t end = NextLineBreak(data, begin, size);
    lines_.push_back(
        LineSpan{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)});
    if (!allAscii) {
      ascii_.push_back(IsAscii(std::string_view(data + begin, end - begin)) ? 1 : 0);
    }
    // A line ends at LF, CR LF or a bare CR; a final line break starts no further line.
    if (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') {
      ++end;
    }
    begin = end + 1;
  }
}

std::string ModuleText::Lines(std::int32_t start, std::int32_t count) const {
  if (start < 1 || count < 0 || start > CountOfLines() || count > CountOfLines() - start + 1) {
    throw HostError("Invalid procedure call or argument");
  }
  std::string result;
  for (std::int32_t n = start; n < start + count; ++n) {
    if (n > start) {
      result += "\r\n";
    }
    result += Line(n);
  }
  return result;
}

std::vector<std::int32_t> ModuleText::LinesContaining(std::string_view run,
                                                      bool ignoreAsciiCase) const {
  std::vector<std::int32_t> found;
  if (run.empty() || lines_.empty()) {
    return found;
  }
  const RunFinder finder(run, ignoreAsciiCase);
  auto line = lines_.begin();
  for (std::size_t at = finder.Find(buffer_, 0); at != std::string_view::npos;) {
    // The line that holds the run: the last one that starts at or before it.
    line = std::prev(std::upper_bound(
        line, lines_.end(), at,
        [](std::size_t offset, const LineSpan& span) { return offset < span.start; }));
    found.push_back(static_cast<std::int32_t>(line - lines_.begin()) + 1);
    // The rest of this line need not be looked at.
    if (std::next(line) == lines_.end()) {
      break;
    }
    at = finder.Find(buffer_, std::next(line)->start);
  }
  return found;
}

}  // namespace tessaly::host::memory
