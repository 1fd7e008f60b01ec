#include <windows.h>

#include <climits>
#include <stdexcept>

#include "code/utf8.h"
#include "host/files/code_page.h"

namespace tessaly::host::files {

namespace {

// Appends UTF-16 text as UTF-8; a surrogate without its partner becomes U+FFFD.
void AppendUtf16(std::string& out, const std::wstring& wide) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacementCharacter;
    }
    code::AppendUtf8(out, c);
  }
}

// A Windows code page decoded with MultiByteToWideChar.
class WindowsDecoder : public CodePageDecoder {
 public:
  WindowsDecoder(UINT codePage, DWORD flags) : codePage_(codePage), flags_(flags) {}

  void Decode(std::string_view bytes, std::string& out, std::size_t& replaced) override {
    if (bytes.size() > INT_MAX) {
      throw std::length_error("text too long to decode");
    }
    // Most text is defined throughout: one conversion of the whole. Otherwise character by
    // character, so that each byte that begins no character becomes one U+FFFD, as it does
    // with iconv.
    if (Convert(bytes)) {
      AppendUtf16(out, wide_);
      return;
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
      const bool lead = IsDBCSLeadByteEx(codePage_, static_cast<BYTE>(bytes[i])) != 0;
      const std::size_t length = lead && i + 1 < bytes.size() ? 2 : 1;
      if (Convert(bytes.substr(i, length))) {
        AppendUtf16(out, wide_);
        i += length;
      } else {
        code::AppendUtf8(out, kReplacementCharacter);
        ++replaced;
        ++i;
      }
    }
  }

 private:
  // The bytes as UTF-16 into wide_; false when they hold a sequence the code page does not
  // define.
  bool Convert(std::string_view bytes) {
    wide_.clear();
    if (bytes.empty()) {
      return true;
    }
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage_, flags_, bytes.data(), length, nullptr, 0);
    if (needed <= 0) {
      return false;
    }
    wide_.resize(static_cast<std::size_t>(needed));
    return MultiByteToWideChar(codePage_, flags_, bytes.data(), length, wide_.data(), needed) ==
           needed;
  }

  UINT codePage_;
  DWORD flags_;
  std::wstring wide_;  // reused from call to call
};

}  // namespace

std::unique_ptr<CodePageDecoder> OpenCodePage(const CodePage& codePage) {
  if (codePage.number == 0 || !IsValidCodePage(codePage.number)) {
    return nullptr;
  }
  // Undefined sequences are to be found; the few code pages that refuse that flag (the ISO-2022
  // and ISCII ones) are decoded without it.
  DWORD flags = MB_ERR_INVALID_CHARS;
  wchar_t probe = 0;
  if (MultiByteToWideChar(codePage.number, flags, "a", 1, &probe, 1) == 0 &&
      GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
  }
  return std::make_unique<WindowsDecoder>(codePage.number, flags);
}

}  // namespace tessaly::host::files
