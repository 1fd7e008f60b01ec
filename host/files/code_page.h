#pragma once

// The code pages that the operating system decodes: iconv on Linux (code_page_iconv.cpp),
// MultiByteToWideChar on Windows (code_page_win32.cpp). Windows-1252 and UTF-8 never come here;
// TextDecoder decodes them itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessaly::host::files {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct CodePage {
  std::string name;          // as iconv names it
  std::uint32_t number = 0;  // the Windows code page number; 0 when none is known for the name
};

class CodePageDecoder {
 public:
  virtual ~CodePageDecoder() = default;

  // Appends the text of bytes to out as UTF-8. Every byte that does not begin a character the
  // code page defines becomes U+FFFD and is counted in replaced.
  virtual void Decode(std::string_view bytes, std::string& out, std::size_t& replaced) = 0;
};

// The system's decoder of the code page; nullptr when the system does not know it.
std::unique_ptr<CodePageDecoder> OpenCodePage(const CodePage& codePage);

}  // namespace tessaly::host::files
