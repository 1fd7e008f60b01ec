#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessaly::host::memory {

// Small UTF-8 helpers for the in-memory IDE, whose columns count characters (code points).

inline bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) {
      return false;
    }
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

}  // namespace tessaly::host::memory
