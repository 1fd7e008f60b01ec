#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::code {

// Small UTF-8 helpers for the projects model, whose columns count characters (code points).

// Takes a UTF-8 byte-order mark off the front of text; true when there was one. The IDE writes
// none: a file that begins with one went through another editor, which saved it as UTF-8.
inline bool TakeUtf8Mark(std::string_view& text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.substr(0, kMark.size()) != kMark) {
    return false;
  }
  text.remove_prefix(kMark.size());
  return true;
}

// Writes the UTF-8 encoding of the code point c (1 to 4 bytes) at out; returns the end.
inline char* WriteUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends the UTF-8 encoding of the code point c.
inline void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, WriteUtf8(bytes, c));
}

// The offset of the first byte from 0x80 up at or after `from`, or text.size() when there is
// none. Blocks of ASCII are passed over with a loop the compiler vectorises.
inline std::size_t NextNonAsciiByte(std::string_view text, std::size_t from) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the mask of their high bits tells where the first such byte is.
  for (; at + 16 <= text.size(); at += 16) {
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at))));
    if (mask != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
#else
  constexpr std::size_t kBlock = 64;
  for (; at + kBlock <= text.size(); at += kBlock) {
    unsigned char all = 0;
    for (std::size_t j = 0; j < kBlock; ++j) {
      all |= bytes[at + j];
    }
    if (all >= 0x80) {
      break;
    }
  }
#endif
  while (at < text.size() && bytes[at] < 0x80) {
    ++at;
  }
  return at;
}

inline bool IsAscii(std::string_view text) {
  return NextNonAsciiByte(text, 0) == text.size();
}

// The length of the well-formed UTF-8 sequence that starts at text[i], a byte that is not ASCII;
// 0 when there is none: a stray continuation byte, a cut-off or overlong sequence, a surrogate
// or something above U+10FFFF.
inline std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The length of the sequence, the bits of its lead byte and the least code it may hold.
  struct Form {
    std::size_t length;
    unsigned leadBits;
    char32_t least;
  };
  Form form{};
  if (lead >= 0xC2 && lead <= 0xDF) {
    form = {2, 0x1Fu, 0x80};
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    form = {3, 0x0Fu, 0x800};
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    form = {4, 0x07u, 0x10000};
  } else {
    return 0;
  }
  const std::size_t length = form.length;
  char32_t code = lead & form.leadBits;
  if (text.size() - i < length) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (b & 0x3Fu);
  }
  if (code < form.least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// Whether text is well-formed UTF-8 (Utf8SequenceAt finds every sequence).
inline bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = NextNonAsciiByte(text, 0); i < text.size(); i = NextNonAsciiByte(text, i)) {
    const std::size_t length = Utf8SequenceAt(text, i);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

// Byte offset of the character with 0-based index `chars`, or text.size() when the text is shorter.
inline std::size_t ByteOffsetOfChar(std::string_view text, std::size_t chars) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == chars) {
        return i;
      }
      ++count;
    }
  }
  return text.size();
}

// Number of characters in text[0, bytes).
inline std::size_t CharCount(std::string_view text, std::size_t bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

}  // namespace tessaly::code
