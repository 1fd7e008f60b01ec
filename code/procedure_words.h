#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "code/scan_instructions.h"

namespace tessaly::code {

// The bytes that belong to a VB name: letters, digits, "_", and every byte from 0x80 on (a
// character of a code page).
inline constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> bytes{};
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    bytes[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
               b == '_' || b >= 0x80;
  }
  return bytes;
}();

inline bool IsNameByte(char c) {
  return kNameBytes[static_cast<unsigned char>(c)];
}

// One of the words Sub, Function and Property found in a module's code: where it starts (npos
// when there is none), and the count of LFs between the start of the search and it.
struct ProcedureWord {
  std::size_t offset = std::string_view::npos;
  std::size_t lfs = 0;
};

// The first of the words Sub, Function and Property that starts at or after `from` in code: in
// any letter case, as a whole word (no name byte right before or after it). Every procedure
// header and every End line of a procedure holds one of them, so a line without one can neither
// open nor close a procedure. Looks at 32 or 16 positions at a time with vector instructions
// where the processor has them (AVX2, SSE2), counting the LFs on the way.
// `use` allows fewer instructions than the processor has, so that each way can be tested.
ProcedureWord FindProcedureWord(std::string_view code, std::size_t from,
                                ScanInstructions use = ScanInstructions::Best);

}  // namespace tessaly::code
