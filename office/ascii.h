#pragma once

// Names in VBA projects and their containers that compare without the case of ASCII letters:
// compound-file entries, module names between the dir and PROJECT streams.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::office {

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The name with its ASCII letters in lower case: a key under which names equal without the
// case of ASCII letters meet.
inline std::string AsciiLowered(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) {
    c = AsciiLower(c);
  }
  return lowered;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace tessaly::office
