#include "host/files/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "code/utf8.h"

namespace tessaly::host::files {

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined map to the C1 controls, as
// Windows does. Every other byte is its own code point.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The name without case, blanks, "-" and "_", for comparing code page names.
std::string Normalised(const std::string& name) {
  std::string n;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') {
      continue;
    }
    n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
  }
  return n;
}

// The decoders below write at out, which has room for TextDecoder::kMostBytesPerByte bytes for
// every byte decoded, and return the end of what they wrote.

// Copies the ASCII bytes from bytes[i] on to out; moves i to the first other byte.
char* CopyAsciiRun(std::string_view bytes, std::size_t& i, char* out) {
  const std::size_t run = code::NextNonAsciiByte(bytes, i);
  std::memcpy(out, bytes.data() + i, run - i);
  out += run - i;
  i = run;
  return out;
}

char* DecodeWindows1252(std::string_view bytes, char* out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    out = CopyAsciiRun(bytes, i, out);
    if (i == bytes.size()) {
      break;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    out = code::WriteUtf8(out, b < 0xA0 ? kWindows1252High[b - 0x80] : b);
    ++i;
  }
  return out;
}

// Well-formed UTF-8 is kept; every byte that is not part of a well-formed character becomes
// U+FFFD.
char* CheckedUtf8(std::string_view bytes, char* out, std::size_t& replaced) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    out = CopyAsciiRun(bytes, i, out);
    if (i == bytes.size()) {
      break;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    if (b < 0x80) {
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
    }
    bool ok = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    }
    if (ok) {
      std::memcpy(out, bytes.data() + i, length);
      out += length;
      i += length;
    } else {
      out = code::WriteUtf8(out, kReplacementCharacter);
      ++replaced;
      ++i;
    }
  }
  return out;
}

}  // namespace

// An iconv conversion to UTF-8, closed when it ends.
class TextDecoder::Converter {
 public:
  explicit Converter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (Valid()) {
      iconv_close(handle_);
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure as (iconv_t)-1.
  bool Valid() const {
    return handle_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  }

  void Convert(std::string_view bytes, std::string& out, std::size_t& replaced) {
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

TextDecoder::TextDecoder(const std::string& name) : name_(name) {
  const std::string n = Normalised(name);
  if (n == "WINDOWS1252" || n == "CP1252" || n == "1252" || n == "ANSI") {
    kind_ = Kind::Windows1252;
    return;
  }
  if (n == "UTF8" || n == "CP65001" || n == "65001") {
    kind_ = Kind::Utf8;
    return;
  }
  std::string iconvName = name;
  if (n == "SHIFTJIS" || n == "SJIS" || n == "CP932" || n == "932" || n == "WINDOWS31J") {
    iconvName = "CP932";
  } else if (n == "GBK" || n == "CP936" || n == "936" || n == "GB2312") {
    iconvName = "CP936";
  } else if (n == "BIG5" || n == "CP950" || n == "950") {
    iconvName = "CP950";
  }
  kind_ = Kind::Iconv;
  converter_ = std::make_unique<Converter>(iconvName);
  if (!converter_->Valid()) {
    throw std::invalid_argument("unknown encoding: " + name);
  }
}

TextDecoder::~TextDecoder() = default;
TextDecoder::TextDecoder(TextDecoder&&) noexcept = default;
TextDecoder& TextDecoder::operator=(TextDecoder&&) noexcept = default;

std::string TextDecoder::Decode(std::string_view bytes, std::size_t* replaced) {
  std::string out;
  Decode(bytes, out, replaced);
  return out;
}

void TextDecoder::Decode(std::string_view bytes, std::string& out, std::size_t* replaced) {
  out.clear();
  if (kind_ == Kind::Iconv) {
    std::size_t count = 0;
    converter_->Convert(bytes, out, count);
    if (replaced != nullptr) {
      *replaced = count;
    }
    return;
  }
  out.resize(bytes.size() * kMostBytesPerByte);
  out.resize(DecodeInto(bytes, out.data(), replaced));
}

std::size_t TextDecoder::DecodeInto(std::string_view bytes, char* out, std::size_t* replaced) {
  std::size_t count = 0;
  char* end = out;
  switch (kind_) {
    case Kind::Windows1252:
      end = DecodeWindows1252(bytes, out);
      break;
    case Kind::Utf8:
      end = CheckedUtf8(bytes, out, count);
      break;
    case Kind::Iconv:
      throw std::logic_error("an iconv code page is not decoded in place");
  }
  if (replaced != nullptr) {
    *replaced = count;
  }
  return static_cast<std::size_t>(end - out);
}

}  // namespace tessaly::host::files
