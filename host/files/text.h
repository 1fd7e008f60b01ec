#pragma once

// Small text helpers shared by the readers of project, group and module files, whose keywords
// are ASCII and compared without letter case, and whose values are padded with blanks and tabs.

#include <bit>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "code/characters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first blank-separated word of s, and s moved past it.
inline std::string_view TakeWord(std::string_view& s) {
  s = TrimLeft(s);
  std::size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '\t') {
    ++n;
  }
  const std::string_view word = s.substr(0, n);
  s.remove_prefix(n);
  return word;
}

// Where a line ends and the next one starts.
struct LineEnd {
  std::size_t end;   // the line's last byte + 1, before its line break
  std::size_t next;  // the start of the next line, or the text's size
};

// Finds the line breaks of a text from its start on: lines end at CR LF, at a bare LF or at a
// bare CR (files from old Macintosh editors), as the code pane reads them. Each line's end is
// the first CR or LF after its start, looked for sixteen bytes at a time.
class LineBreaks {
 public:
  explicit LineBreaks(std::string_view text) : text_(text) {}

  // The end of the line that starts at `from`.
  LineEnd After(std::size_t from) const {
    const std::size_t end = NextBreak(from);
    if (end == text_.size()) {
      return {end, end};
    }
    if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') {
      return {end, end + 2};
    }
    return {end, end + 1};
  }

 private:
  // The first CR or LF at or after `from`, or the text's size.
  std::size_t NextBreak(std::size_t from) const {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text_.data());
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 16 <= text_.size(); at += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      const auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
      if (mask != 0) {
        return at + static_cast<std::size_t>(std::countr_zero(mask));
      }
    }
#endif
    while (at < text_.size() && bytes[at] != '\r' && bytes[at] != '\n') {
      ++at;
    }
    return at;
  }

  std::string_view text_;
};

// Whether a name is one that VB gives a project or a component: a letter first, then letters,
// digits and "_". Letters outside ASCII are those of any code page (see IsWordCharacter).
inline bool IsVbName(std::string_view name) {
  if (name.empty()) {
    return false;
  }
  for (std::size_t i = 0; i < name.size();) {
    const code::DecodedChar c = code::DecodeChar(name, i);
    const bool digitOrLine = (c.code >= '0' && c.code <= '9') || c.code == '_';
    if (!code::IsWordCharacter(c.code) || (i == 0 && digitOrLine)) {
      return false;
    }
    i = c.next;
  }
  return true;
}

// The UTF-8 text with its control characters written out, so that text from a file cannot
// move the cursor or recolour a terminal when it is shown: the C0 controls and DEL as "\xNN",
// the C1 controls as "\uNNNN".
inline std::string EscapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    char code[8];
    if (b < 0x20 || b == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X", b);
      escaped += code;
    } else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(text[++i]));
      escaped += code;
    } else {
      escaped += text[i];
    }
  }
  return escaped;
}

}  // namespace tessaly::host::files
