#include "host/files/encoding.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "code/utf8.h"
#include "host/files/code_page.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::host::files {

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined map to the C1 controls, as
// Windows does. Every other byte is its own code point.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The characters of the bytes 0x80 to 0xFF in Windows-1252.
constexpr std::array<char32_t, 128> kWindows1252HighCharacters = [] {
  std::array<char32_t, 128> characters{};
  for (std::size_t b = 0; b < characters.size(); ++b) {
    characters[b] = b < 0x20 ? kWindows1252High[b] : static_cast<char32_t>(0x80 + b);
  }
  return characters;
}();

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
#if defined(__SSE2__)
  // Sixteen bytes at a time, copied before they are looked at: the room out has for every byte
  // decoded holds the bytes written past the run, which the next write covers.
  const auto* const in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (; i + 16 <= bytes.size(); i += 16, out += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high != 0) {
      const auto ascii = static_cast<std::size_t>(std::countr_zero(high));
      i += ascii;
      return out + ascii;
    }
  }
#endif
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

// The length of the well-formed UTF-8 character that begins at bytes[i], which is not ASCII; 0
// when the byte begins none.
std::size_t WellFormedLength(std::string_view bytes, std::size_t i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  std::size_t length = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
  }
  if (length == 0 || i + length > bytes.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
      return 0;
    }
  }
  return length;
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
    if (const std::size_t length = WellFormedLength(bytes, i); length > 0) {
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

// The bytes that CheckedUtf8 would replace.
std::size_t CountMalformedUtf8(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t i = code::NextNonAsciiByte(bytes, 0); i < bytes.size();
       i = code::NextNonAsciiByte(bytes, i)) {
    if (const std::size_t length = WellFormedLength(bytes, i); length > 0) {
      i += length;
    } else {
      ++count;
      ++i;
    }
  }
  return count;
}

// The digits at the end of a normalised name after prefix ("CP1250" after "CP"), as a number;
// 0 when it is not that prefix followed by digits only.
std::uint32_t NumberAfter(std::string_view n, std::string_view prefix) {
  if (n.size() <= prefix.size() || n.size() > prefix.size() + 5 ||
      n.substr(0, prefix.size()) != prefix) {
    return 0;
  }
  std::uint32_t number = 0;
  for (const char c : n.substr(prefix.size())) {
    if (c < '0' || c > '9') {
      return 0;
    }
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return number;
}

// The code page a name stands for, n being the name normalised. The East Asian ones by their
// common names are the Windows variants; a number, "CPnnn" and "windows-nnn" are the Windows
// code page of that number; ISO-8859 and KOI8 by their names. Any other name is left to iconv.
CodePage CodePageNamed(const std::string& name, const std::string& n) {
  if (n == "SHIFTJIS" || n == "SJIS" || n == "WINDOWS31J") {
    return {"CP932", 932};
  }
  if (n == "GBK" || n == "GB2312") {
    return {"CP936", 936};
  }
  if (n == "BIG5") {
    return {"CP950", 950};
  }
  if (n == "KOI8R") {
    return {name, 20866};
  }
  if (n == "KOI8U") {
    return {name, 21866};
  }
  if (const std::uint32_t part = NumberAfter(n, "ISO8859"); part >= 1 && part <= 16) {
    return {name, 28590 + part};
  }
  for (const std::string_view prefix : {"", "CP", "WINDOWS"}) {
    if (const std::uint32_t number = NumberAfter(n, prefix); number != 0) {
      return {"CP" + std::to_string(number), number};
    }
  }
  return {name, 0};
}

}  // namespace

TextDecoder::TextDecoder(const std::string& name) : name_(name) {
  const std::string n = Normalised(name);
  if (n.empty()) {
    // iconv would take an empty name as the locale's own code page, whatever that is.
    throw std::invalid_argument("no encoding named: '" + name + "'");
  }
  if (n == "WINDOWS1252" || n == "CP1252" || n == "1252" || n == "ANSI") {
    kind_ = Kind::Windows1252;
    return;
  }
  if (n == "UTF8" || n == "CP65001" || n == "65001") {
    kind_ = Kind::Utf8;
    return;
  }
  kind_ = Kind::System;
  system_ = OpenCodePage(CodePageNamed(name, n));
  if (!system_) {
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
  if (kind_ == Kind::System) {
    std::size_t count = 0;
    system_->Decode(bytes, out, count);
    if (replaced != nullptr) {
      *replaced += count;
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
    case Kind::System:
      throw std::logic_error("a code page of the system is not decoded in place");
  }
  if (replaced != nullptr) {
    *replaced += count;
  }
  return static_cast<std::size_t>(end - out);
}

const std::array<char32_t, 128>* TextDecoder::HighCharacters() const {
  return kind_ == Kind::Windows1252 ? &kWindows1252HighCharacters : nullptr;
}

std::size_t TextDecoder::CountUndefined(std::string_view bytes) const {
  switch (kind_) {
    case Kind::Windows1252:
      return 0;  // every byte is a character, the five undefined ones as C1 controls
    case Kind::Utf8:
      return CountMalformedUtf8(bytes);
    case Kind::System:
      break;
  }
  throw std::logic_error("a code page of the system is not counted in place");
}

}  // namespace tessaly::host::files
