#include "host/memory/module_text.h"

#include <cstring>

#include "host/error.h"

namespace tessaly::host::memory {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of the eight bytes of word is a line break (LF or CR). Exact as a yes or no.
inline bool HasLineBreak(std::uint64_t word) {
  const std::uint64_t lf = word ^ (kOnes * '\n');
  const std::uint64_t cr = word ^ (kOnes * '\r');
  return (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighBits;
}

}  // namespace

ModuleText::ModuleText(std::string_view code) : buffer_(code) {
  // One pass, eight bytes at a time where no line break is among them.
  const char* const data = buffer_.data();
  const std::size_t size = buffer_.size();
  std::size_t begin = 0;
  std::size_t i = 0;
  std::uint64_t high = 0;  // the bytes of the line so far, or-ed together
  while (begin < size) {
    while (i + 8 <= size) {
      std::uint64_t word = 0;
      std::memcpy(&word, data + i, 8);
      if (HasLineBreak(word)) {
        break;
      }
      high |= word;
      i += 8;
    }
    while (i < size && data[i] != '\n' && data[i] != '\r') {
      high |= static_cast<unsigned char>(data[i]);
      ++i;
      if ((i & 7) == 0 && i + 8 <= size) {
        break;  // only the tail of a word without a break was left: back to whole words
      }
    }
    if (i < size && data[i] != '\n' && data[i] != '\r') {
      continue;
    }
    ascii_.push_back((high & kHighBits) == 0 ? 1 : 0);
    starts_.push_back(static_cast<std::uint32_t>(begin));
    lengths_.push_back(static_cast<std::uint32_t>(i - begin));
    // A line ends at LF, CR LF or a bare CR; a final line break starts no further line.
    if (i < size && data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') {
      ++i;
    }
    begin = ++i;
    high = 0;
  }
}

std::string_view ModuleText::Line(std::int32_t n) const {
  const auto i = static_cast<std::size_t>(n - 1);
  return std::string_view(buffer_.data() + starts_[i], lengths_[i]);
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

}  // namespace tessaly::host::memory
