#pragma once

// Scans of a text for bytes of a class, sixteen bytes at a time where the class is a few ranges
// of bytes (as the classes of patterns are: letters, digits, a short list).

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessaly::code {

// A set of bytes, each marked true.
using ByteClass = std::array<bool, 256>;

// A set of bytes as a few ranges, so that sixteen bytes are tested at once.
struct ByteRanges {
  static constexpr int kMost = 4;
  int count = 0;
  std::array<unsigned char, kMost> low{};
  std::array<unsigned char, kMost> span{};  // high - low
};

// Finds the first byte of a class.
class ByteClassFinder {
 public:
  explicit ByteClassFinder(const ByteClass& bytes);
  // The offset of the first byte of the class at or after `from`, or npos.
  std::size_t Find(std::string_view text, std::size_t from) const;

 private:
  ByteClass bytes_;
  std::optional<ByteRanges> ranges_;  // none when the class needs more ranges than kMost
};

// Finds the first byte of one class that stands right before a byte of another.
class BytePairFinder {
 public:
  BytePairFinder(const ByteClass& first, const ByteClass& second);
  // The offset of the first such byte of `first` at or after `from`, or npos.
  std::size_t Find(std::string_view text, std::size_t from) const;

 private:
  ByteClass first_;
  ByteClass second_;
  std::optional<ByteRanges> firstRanges_;
  std::optional<ByteRanges> secondRanges_;
};

}  // namespace tessaly::code
