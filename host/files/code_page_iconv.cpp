#include <iconv.h>

#include <cerrno>

#include "code/utf8.h"
#include "host/files/code_page.h"

namespace tessaly::host::files {

namespace {

// An iconv conversion to UTF-8, closed when it ends.
class IconvDecoder : public CodePageDecoder {
 public:
  explicit IconvDecoder(iconv_t handle) : handle_(handle) {}
  ~IconvDecoder() override { iconv_close(handle_); }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  void Decode(std::string_view bytes, std::string& out, std::size_t& replaced) override {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    std::string buffer(bytes.size() * 4 + 16, '\0');
    // iconv takes non-const pointers but does not write through the input one.
    char* in = const_cast<char*>(bytes.data());  // NOLINT
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
      char* outPtr = buffer.data();
      std::size_t outLeft = buffer.size();
      const std::size_t result = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer.data(), buffer.size() - outLeft);
      if (result != static_cast<std::size_t>(-1)) {
        break;
      }
      if (errno == E2BIG) {
        continue;
      }
      // An undefined or cut-off sequence: one byte becomes U+FFFD and the rest goes on.
      code::AppendUtf8(out, kReplacementCharacter);
      ++replaced;
      ++in;
      --inLeft;
      iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    }
  }

 private:
  iconv_t handle_;
};

}  // namespace

std::unique_ptr<CodePageDecoder> OpenCodePage(const CodePage& codePage) {
  const iconv_t handle = iconv_open("UTF-8", codePage.name.c_str());
  // iconv_open reports failure as (iconv_t)-1.
  if (handle == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    return nullptr;
  }
  return std::make_unique<IconvDecoder>(handle);
}

}  // namespace tessaly::host::files
