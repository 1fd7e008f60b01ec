#pragma once

#include <cstddef>
#include <string_view>

namespace tessaly::code {

// Whether a byte belongs to a VB name: a letter, a digit, "_", or any byte from 0x80 on (a
// character of a code page).
inline bool IsNameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
         b >= 0x80;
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
// where the machine has them, counting the LFs on the way.
ProcedureWord FindProcedureWord(std::string_view code, std::size_t from);

}  // namespace tessaly::code
