#pragma once

// Conversions between the core's UTF-8 and the UTF-16 of COM and the Win32 W functions.

#include <string>
#include <string_view>

namespace tessaly::com {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace tessaly::com
