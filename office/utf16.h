#pragma once

#include <string>
#include <string_view>

namespace tessaly::office {

// UTF-16LE bytes (as the Unicode records of a VBA project hold them) as UTF-8. An unpaired
// surrogate becomes U+FFFD; a trailing odd byte is dropped.
std::string Utf16LeToUtf8(std::string_view bytes);

// Appends a code point (at most U+10FFFF, not a surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 as UTF-16LE bytes. A malformed byte becomes U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace tessaly::office
