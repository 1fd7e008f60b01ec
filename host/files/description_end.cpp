#include "host/files/description_end.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/files/project_file.h"
#include "host/files/text.h"

namespace tessaly::host::files {

namespace {

// A small letter and its capital differ in the bit 0x20 only: with it set, both are the small
// letter.
constexpr char kSmall = 0x20;

// The bytes read past a position: the two letters after its first.
constexpr std::size_t kReach = 2;

bool StartsWordOfInterest(std::string_view text, std::size_t at) {
  if (at + kReach >= text.size() || static_cast<unsigned char>(text[at - 1]) > 0x20) {
    return false;
  }
  const char a = static_cast<char>(text[at] | kSmall);
  const char b = static_cast<char>(text[at + 1] | kSmall);
  const char c = static_cast<char>(text[at + 2] | kSmall);
  return (a == 'b' && b == 'e' && c == 'g') || (a == 'e' && b == 'n' && c == 'd') ||
         (a == 'a' && b == 't' && c == 't');
}

bool EndsLine(std::string_view text, std::size_t at) {
  return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

#if defined(__SSE2__) || defined(TESSALY_AVX2)
// The words of a block that may be of interest and its line breaks, as bits (the lowest for the
// first position): the first word found, with the line breaks before it, or all of its line
// breaks counted.
bool TakeBlock(std::size_t at, unsigned starts, unsigned breaks, DescriptionWord& found) {
  if (starts == 0) {
    found.lineBreaks += static_cast<std::size_t>(std::popcount(breaks));
    return false;
  }
  const auto bit = static_cast<unsigned>(std::countr_zero(starts));
  found.offset = at + bit;
  found.lineBreaks += static_cast<std::size_t>(std::popcount(breaks & ((1U << bit) - 1)));
  return true;
}
#endif

#if defined(TESSALY_AVX2)
using code::Is32;
using code::Load32;
using code::Small32;

TESSALY_TARGET_AVX2 __m256i Both32(__m256i a, __m256i b) {
  return _mm256_and_si256(a, b);
}

// The position and the count are kept in locals while the blocks are looked at: the text's bytes
// could alias what the references refer to, which would then be written on every step.
TESSALY_TARGET_AVX2 bool FindAvx2(std::string_view text, std::size_t& from,
                                  DescriptionWord& found) {
  const __m256i gap = _mm256_set1_epi8(0x20);
  DescriptionWord seen = found;
  bool inBlock = false;
  std::size_t at = from;
  for (; at + 32 + kReach <= text.size(); at += 32) {
    const __m256i before = Load32(text, at - 1);
    const __m256i raw = Load32(text, at);
    const __m256i rawSecond = Load32(text, at + 1);
    const __m256i lineBreaks = _mm256_or_si256(
        Is32(raw, '\n'), _mm256_andnot_si256(Is32(rawSecond, '\n'), Is32(raw, '\r')));
    const auto breaks = static_cast<unsigned>(_mm256_movemask_epi8(lineBreaks));
    // First the first letters after a gap: most blocks have none, and need no more looks.
    const __m256i first = Small32(raw);
    const __m256i afterGap = _mm256_cmpeq_epi8(_mm256_min_epu8(before, gap), before);
    const __m256i b = Is32(first, 'b');
    const __m256i e = Is32(first, 'e');
    const __m256i a = Is32(first, 'a');
    const __m256i leads = Both32(_mm256_or_si256(_mm256_or_si256(b, e), a), afterGap);
    if (_mm256_movemask_epi8(leads) == 0) {
      seen.lineBreaks += static_cast<std::size_t>(std::popcount(breaks));
      continue;
    }
    const __m256i second = Small32(rawSecond);
    const __m256i third = Small32(Load32(text, at + 2));
    const __m256i words =
        _mm256_or_si256(_mm256_or_si256(Both32(Both32(b, Is32(second, 'e')), Is32(third, 'g')),
                                        Both32(Both32(e, Is32(second, 'n')), Is32(third, 'd'))),
                        Both32(Both32(a, Is32(second, 't')), Is32(third, 't')));
    const auto starts = static_cast<unsigned>(_mm256_movemask_epi8(Both32(words, afterGap)));
    if (TakeBlock(at, starts, breaks, seen)) {
      inBlock = true;
      break;
    }
  }
  from = at;
  found = seen;
  return inBlock;
}
#endif

#if defined(__SSE2__)
bool FindSse2(std::string_view text, std::size_t& at, DescriptionWord& found) {
  const __m128i small = _mm_set1_epi8(kSmall);
  const __m128i gap = _mm_set1_epi8(0x20);
  const auto load = [&](std::size_t offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + offset));
  };
  const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const auto both = [](__m128i a, __m128i b) { return _mm_and_si128(a, b); };
  for (; at + 16 + kReach <= text.size(); at += 16) {
    const __m128i before = load(at - 1);
    const __m128i raw = load(at);
    const __m128i rawSecond = load(at + 1);
    const __m128i lineBreaks =
        _mm_or_si128(is(raw, '\n'), _mm_andnot_si128(is(rawSecond, '\n'), is(raw, '\r')));
    const auto breaks = static_cast<unsigned>(_mm_movemask_epi8(lineBreaks));
    // As in FindAvx2: the first letters after a gap first.
    const __m128i first = _mm_or_si128(raw, small);
    const __m128i afterGap = _mm_cmpeq_epi8(_mm_min_epu8(before, gap), before);
    const __m128i b = is(first, 'b');
    const __m128i e = is(first, 'e');
    const __m128i a = is(first, 'a');
    if (_mm_movemask_epi8(both(_mm_or_si128(_mm_or_si128(b, e), a), afterGap)) == 0) {
      found.lineBreaks += static_cast<std::size_t>(std::popcount(breaks));
      continue;
    }
    const __m128i second = _mm_or_si128(rawSecond, small);
    const __m128i third = _mm_or_si128(load(at + 2), small);
    const __m128i words = _mm_or_si128(_mm_or_si128(both(both(b, is(second, 'e')), is(third, 'g')),
                                                    both(both(e, is(second, 'n')), is(third, 'd'))),
                                       both(both(a, is(second, 't')), is(third, 't')));
    const auto starts = static_cast<unsigned>(_mm_movemask_epi8(both(words, afterGap)));
    if (TakeBlock(at, starts, breaks, found)) {
      return true;
    }
  }
  return false;
}
#endif

}  // namespace

DescriptionWord FindDescriptionWord(std::string_view text, std::size_t from,
                                    [[maybe_unused]] code::ScanInstructions use) {
  DescriptionWord found;
  std::size_t at = from;
#if defined(TESSALY_AVX2)
  if (use == code::ScanInstructions::Best && code::ProcessorHasAvx2() &&
      FindAvx2(text, at, found)) {
    return found;
  }
#endif
#if defined(__SSE2__)
  if (use != code::ScanInstructions::Bytes && FindSse2(text, at, found)) {
    return found;
  }
#endif
  for (; at < text.size(); ++at) {
    if (StartsWordOfInterest(text, at)) {
      found.offset = at;
      return found;
    }
    found.lineBreaks += EndsLine(text, at) ? 1 : 0;
  }
  return found;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

// Whether the word at `at` is the first of its line: only blanks between it and the line's
// start (or `top`, where the description starts).
bool IsFirstWordOfLine(std::string_view text, std::size_t top, std::size_t at) {
  if (!IsBlank(text[at - 1]) && !IsLineBreak(text[at - 1])) {
    return false;  // after another control character: not a word of its own
  }
  // Eight blanks at a time first: deeply nested controls are indented far.
  std::size_t start = at;
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
  std::uint64_t eight = 0;
  while (start >= top + 8 &&
         (std::memcpy(&eight, text.data() + start - 8, 8), eight == kEightBlanks)) {
    start -= 8;
  }
  while (start > top && IsBlank(text[start - 1])) {
    --start;
  }
  return start == top || IsLineBreak(text[start - 1]);
}

// Whether `letters` stand at `at` in any letter case.
bool LettersAt(std::string_view text, std::size_t at, std::string_view letters) {
  return at <= text.size() && StartsWithIgnoringCase(text.substr(at), letters);
}

// Whether a word ends at `end`: a blank, a line break or the end of the text is there.
bool EndsWord(std::string_view text, std::size_t end) {
  return end == text.size() || IsBlank(text[end]) || IsLineBreak(text[end]);
}

// The length of the whole word at `at` when it is Begin (5), BeginProperty (13), End (3),
// EndProperty (11) or Attribute (9) in any letter case, its first three letters being those
// the scan found ("beg", "end" or "att", told by `lead`); else 0.
std::size_t KeywordLength(std::string_view text, std::size_t at, char lead) {
  if (lead == 'b') {
    if (!LettersAt(text, at + 3, "in")) {
      return 0;
    }
    if (EndsWord(text, at + 5)) {
      return 5;
    }
    return LettersAt(text, at + 5, "property") && EndsWord(text, at + 13) ? 13 : 0;
  }
  if (lead == 'e') {
    if (EndsWord(text, at + 3)) {
      return 3;
    }
    return LettersAt(text, at + 3, "property") && EndsWord(text, at + 11) ? 11 : 0;
  }
  return LettersAt(text, at + 3, "ribute") && EndsWord(text, at + 9) ? 9 : 0;
}

// Whether nothing but blanks and a comment follows `at` on its line.
bool NothingFollows(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) {
    ++at;
  }
  return at == text.size() || IsLineBreak(text[at]) || text[at] == '\'';
}

// The same of the rest of a line: an End stands alone on its line, unlike "End Sub" and the like.
bool NothingFollows(std::string_view rest) {
  rest = TrimLeft(rest);
  return rest.empty() || rest.front() == '\'';
}

[[noreturn]] void ThrowNoEnd(std::int32_t beginLine) {
  throw FormatError(beginLine, "a Begin without End");
}

}  // namespace

DescriptionEnd FindDescriptionEnd(std::string_view text, std::size_t top, std::int32_t beginLine) {
  int depth = 0;
  std::size_t lineBreaks = 0;  // from top to `at`
  for (std::size_t at = top; at < text.size();) {
    const DescriptionWord found = FindDescriptionWord(text, at);
    if (found.offset == std::string_view::npos) {
      break;
    }
    const std::size_t word = found.offset;
    lineBreaks += found.lineBreaks;
    // On from the word's second letter: no line break is passed over, and the rest of its line
    // holds no first word of a line.
    at = word + 1;
    if (!IsFirstWordOfLine(text, top, word)) {
      continue;
    }
    const char lead = static_cast<char>(text[word] | kSmall);
    const std::size_t length = KeywordLength(text, word, lead);
    if (length == 0) {
      continue;  // Endless, Begins, Attributes...
    }
    if (lead == 'b') {
      ++depth;
    } else if (lead == 'e') {
      if (NothingFollows(text, word + length) && --depth == 0) {
        const LineEnd end = LineBreaks(text).After(word + length);
        return {end.next, lineBreaks + (end.next > end.end ? 1 : 0)};
      }
    } else {
      break;  // a module's Attribute line: the End is missing
    }
  }
  ThrowNoEnd(beginLine);
}

DescriptionEnd FindDescriptionEndLineByLine(std::string_view text, std::size_t top,
                                            std::int32_t beginLine) {
  const LineBreaks breaks(text);
  int depth = 0;
  std::size_t lineBreaks = 0;
  for (std::size_t at = top; at < text.size();) {
    const LineEnd end = breaks.After(at);
    std::string_view rest = text.substr(at, end.end - at);
    lineBreaks += end.next > end.end ? 1 : 0;
    at = end.next;
    const std::string_view first = TakeWord(rest);
    if (EqualsIgnoringCase(first, "Begin") || EqualsIgnoringCase(first, "BeginProperty")) {
      ++depth;
    } else if ((EqualsIgnoringCase(first, "End") || EqualsIgnoringCase(first, "EndProperty")) &&
               NothingFollows(rest)) {
      if (--depth == 0) {
        return {end.next, lineBreaks};
      }
    } else if (EqualsIgnoringCase(first, "Attribute")) {
      break;
    }
  }
  ThrowNoEnd(beginLine);
}

}  // namespace tessaly::host::files
