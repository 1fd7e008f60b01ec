#include "code/characters.h"

namespace tessaly::code {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Latin Extended-A pairs: U+0100..U+012F, U+0132..U+0137, U+014A..U+0177 have the capital at the
// even code point; U+0139..U+0148 and U+0179..U+017E at the odd one.
bool IsExtendedACapital(char32_t c) {
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return c % 2 == 0;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return c % 2 == 1;
  }
  return false;
}

bool IsExtendedASmall(char32_t c) {
  return c >= 0x101 && c <= 0x17E && IsExtendedACapital(c - 1);
}

}  // namespace

DecodedChar DecodeChar(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return {lead, at + 1};
  }
  std::size_t next = at + 1;
  while (next < text.size() && IsContinuation(static_cast<unsigned char>(text[next]))) {
    ++next;
  }
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  }
  if (length == 0 || next - at != length) {
    return {kReplacement, next};
  }
  for (std::size_t i = at + 1; i < next; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return {code, next};
}

char32_t FoldCase(char32_t c) {
  if (c < 0x80) {
    return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  }
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
    return c + 0x20;
  }
  if (c < 0x100) {
    return c;
  }
  if (c == 0x178) {
    return 0xFF;  // Y with diaeresis, whose small letter is in Latin-1
  }
  if (IsExtendedACapital(c)) {
    return c + 1;
  }
  if (c == 0x386) {
    return 0x3AC;
  }
  if (c >= 0x388 && c <= 0x38A) {
    return c + 0x25;
  }
  if (c == 0x38C) {
    return 0x3CC;
  }
  if (c == 0x38E || c == 0x38F) {
    return c + 0x3F;
  }
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) {
    return c + 0x20;
  }
  if (c == 0x3C2) {
    return 0x3C3;  // final sigma folds like sigma
  }
  if (c >= 0x400 && c <= 0x40F) {
    return c + 0x50;
  }
  if (c >= 0x410 && c <= 0x42F) {
    return c + 0x20;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) {
    return c + 0x20;
  }
  return c;
}

char32_t UpperCase(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  }
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
    return c - 0x20;
  }
  if (c == 0xFF) {
    return 0x178;
  }
  if (c < 0x100) {
    return c;
  }
  if (IsExtendedASmall(c)) {
    return c - 1;
  }
  if (c == 0x3AC) {
    return 0x386;
  }
  if (c >= 0x3AD && c <= 0x3AF) {
    return c - 0x25;
  }
  if (c == 0x3CC) {
    return 0x38C;
  }
  if (c == 0x3CD || c == 0x3CE) {
    return c - 0x3F;
  }
  if (c == 0x3C2) {
    return 0x3A3;
  }
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) {
    return c - 0x20;
  }
  if (c >= 0x450 && c <= 0x45F) {
    return c - 0x50;
  }
  if (c >= 0x430 && c <= 0x44F) {
    return c - 0x20;
  }
  if (c >= 0xFF41 && c <= 0xFF5A) {
    return c - 0x20;
  }
  return c;
}

bool IsWordCharacter(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  if (c < 0x100) {
    return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
  }
  if (c >= 0x2000 && c <= 0x206F) {
    return false;  // general punctuation and spaces
  }
  if (c >= 0x3000 && c <= 0x303F) {
    return false;  // ideographic space and CJK punctuation
  }
  if ((c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
      (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)) {
    return c == 0xFF3F;  // full-width punctuation, except the full-width low line
  }
  return c != kReplacement && c != 0xFEFF;
}

}  // namespace tessaly::code
