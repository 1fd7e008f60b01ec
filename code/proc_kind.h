#pragma once

#include <cstdint>

namespace tessaly::code {

// The kind of a procedure, numbered as ProcOfLine reports it.
enum class ProcKind : std::int32_t { Proc = 0, Let = 1, Set = 2, Get = 3 };

}  // namespace tessaly::code
