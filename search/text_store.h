#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/ide.h"

namespace tessaly::search {

// Texts and small records kept one after the other in blocks that never move, each named by a
// 32-bit reference, so that a node holds four bytes where a pointer and a length would take
// twelve or more and each text costs no allocation of its own. Nothing is taken out but by Clear.
class TextStore {
 public:
  using Ref = std::uint32_t;

  // Keeps text, preceded by its length.
  Ref Keep(std::string_view text);
  std::string_view At(Ref ref) const;

  // Keeps size bytes as they are; the reader knows their length from what they hold.
  Ref KeepBytes(const unsigned char* bytes, std::size_t size);
  const unsigned char* BytesAt(Ref ref) const;

  void Clear();

 private:
  static constexpr unsigned kOffsetBits = 16;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kOffsetBits;

  // Room for size bytes: in the block being filled, or in a block of its own when they would
  // fill more than half a block.
  Ref Reserve(std::size_t size, unsigned char*& at);
  const unsigned char* Address(Ref ref) const;

  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  std::size_t filling_ = 0;        // the block that small entries go to
  std::size_t used_ = kBlockSize;  // of that block; full before the first
};

// Whole numbers written in seven-bit groups, low first, each group's high bit telling whether
// another follows: a small number takes one byte.
unsigned char* WriteVarint(unsigned char* out, std::uint64_t value);
std::uint64_t ReadVarint(const unsigned char*& in);
// The most bytes WriteVarint writes.
constexpr std::size_t kVarintRoom = 10;
// A signed number as one for WriteVarint: small magnitudes of either sign take one byte.
constexpr std::uint64_t Zigzag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
constexpr std::int64_t Unzigzag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// A range as four varints against a base range (the one written before it, or all zero): the
// start line's distance from the base's, the start column's from the base's on the same line
// (from 0 on another), and the end's distances from the start.
unsigned char* WriteRange(unsigned char* out, const host::FindRange& range,
                          const host::FindRange& base);
host::FindRange ReadRange(const unsigned char*& in, const host::FindRange& base);
// The most bytes WriteRange writes.
constexpr std::size_t kRangeRoom = 4 * kVarintRoom;

}  // namespace tessaly::search
