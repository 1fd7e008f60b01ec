#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tessaly::host::files {

class CodePageDecoder;

// Decodes the ANSI text of VB6 files to UTF-8. Windows-1252 (the default) is built in; UTF-8 is
// taken as it is; every other code page is decoded by the system (code_page.h), with the Windows
// variants of the East Asian code pages for their common names (Shift-JIS is CP932, GBK CP936,
// Big5 CP950) and any code page by its number ("1250", "CP1250", "windows-1250").
class TextDecoder {
 public:
  // Throws std::invalid_argument for a code page that is not known here.
  explicit TextDecoder(const std::string& name = "Windows-1252");
  ~TextDecoder();
  TextDecoder(TextDecoder&&) noexcept;
  TextDecoder& operator=(TextDecoder&&) noexcept;

  // The text as UTF-8. A byte sequence that the code page does not define becomes U+FFFD, and
  // their count is added to `replaced` (when given).
  std::string Decode(std::string_view bytes, std::size_t* replaced = nullptr);
  // The same into out, whose buffer is reused.
  void Decode(std::string_view bytes, std::string& out, std::size_t* replaced = nullptr);

  // For a decoder that KeepsAscii(): the same written at out, which has room for
  // kMostBytesPerByte bytes for every byte decoded; returns the count of bytes written.
  static constexpr std::size_t kMostBytesPerByte = 3;
  std::size_t DecodeInto(std::string_view bytes, char* out, std::size_t* replaced = nullptr);
  // For a decoder that KeepsAscii(): the count of bytes that Decode would read as U+FFFD, found
  // without decoding.
  std::size_t CountUndefined(std::string_view bytes) const;

  const std::string& Name() const { return name_; }
  // For a single-byte code page that keeps ASCII (Windows-1252), the characters that the bytes
  // 0x80 to 0xFF stand for; none for UTF-8 and the system's code pages.
  const std::array<char32_t, 128>* HighCharacters() const;
  // Whether every ASCII byte decodes to itself, so that ASCII text needs no decoding: true for
  // the built-in code pages; the system's are not assumed to.
  bool KeepsAscii() const { return kind_ != Kind::System; }

 private:
  enum class Kind { Windows1252, Utf8, System };

  std::string name_;
  Kind kind_ = Kind::Windows1252;
  std::unique_ptr<CodePageDecoder> system_;
};

}  // namespace tessaly::host::files
