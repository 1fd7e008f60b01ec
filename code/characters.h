#pragma once

// Characters of a UTF-8 line as the projects model's search sees them: decoding one character,
// letter case and word characters.

#include <cstddef>
#include <string_view>

namespace tessaly::code {

// One character of a UTF-8 text: a character starts at every byte that is not a continuation
// byte (10xxxxxx) and takes the continuation bytes after it, the way the IDE counts columns.
struct DecodedChar {
  char32_t code = 0;     // U+FFFD when the bytes are no well-formed UTF-8 character
  std::size_t next = 0;  // the byte after the character
};
DecodedChar DecodeChar(std::string_view text, std::size_t at);

// Simple lower-case mapping, one character to one character of the same UTF-8 length: ASCII,
// Latin-1, Latin Extended-A, Greek, Cyrillic and the full-width Latin letters. Every other
// character is its own fold.
char32_t FoldCase(char32_t c);
// The inverse of FoldCase for the letters it folds; every other character is returned as it is.
char32_t UpperCase(char32_t c);

// Word characters for whole-word search: ASCII letters, digits and "_", the Latin-1 letters
// (with ª µ º), and every character from U+0100 on except spaces and punctuation of the general
// punctuation, CJK punctuation and full-width forms blocks. So identifiers of any code page
// (accented, Greek, Cyrillic, CJK) count as words.
bool IsWordCharacter(char32_t c);

}  // namespace tessaly::code
