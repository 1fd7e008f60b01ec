#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "code/scan_instructions.h"

namespace tessaly::code {

// Finds a run of bytes in a text, with ASCII letter case ignored when asked. Positions are looked
// at a block at a time for the run's two rarest bytes in code at the right distance, with vector
// instructions (AVX2 or SSE2, as the processor has them); only the positions where both are right
// are checked in full.
class RunFinder {
 public:
  // The run must not be empty. `use` allows fewer instructions than the processor has.
  RunFinder(std::string_view run, bool ignoreAsciiCase,
            ScanInstructions use = ScanInstructions::Best);

  // The offset of the first occurrence that begins at or after `from`, or npos.
  std::size_t Find(std::string_view text, std::size_t from) const;

 private:
  static constexpr std::size_t kBytes = 256;
  static constexpr std::size_t kBlock = 64;

  // Whether the run's first and last byte stand where they would if the run began at `at`.
  bool PairAt(const unsigned char* bytes, std::size_t at) const;
  bool MatchesAt(std::string_view text, std::size_t at) const;
  // The first match from `at` on among the positions that leave 32 bytes to load, with AVX2;
  // npos with `at` at the first position not looked at when there is none.
  std::size_t FindAvx2(std::string_view text, std::size_t& at, std::size_t starts) const;

  std::string run_;  // folded
  std::array<unsigned char, kBytes> fold_{};
  // The two bytes of the run looked for first, at these offsets in it.
  std::size_t firstAt_ = 0;
  std::size_t lastAt_ = 0;
  unsigned char first_ = 0;
  unsigned char last_ = 0;
  unsigned char firstCase_ = 0;
  unsigned char lastCase_ = 0;
  bool avx2_ = false;
  bool sse2_ = false;
};

}  // namespace tessaly::code
