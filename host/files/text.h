#pragma once

// Small text helpers shared by the readers of project, group and module files, whose keywords
// are ASCII and compared without letter case, and whose values are padded with blanks and tabs.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::host::files {

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline std::string AsciiLower(std::string s) {
  for (char& c : s) {
    c = AsciiLower(c);
  }
  return s;
}

// Whether s begins with prefix, ASCII letters in either case.
inline bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(s[i]) != AsciiLower(prefix[i])) {
      return false;
    }
  }
  return true;
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

// Without the blanks and tabs at its start.
inline std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  return s;
}

// Without the blanks and tabs at either end.
inline std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace tessaly::host::files
