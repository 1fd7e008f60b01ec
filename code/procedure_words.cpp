#include "code/procedure_words.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::code {

namespace {

// A small letter and its capital differ in the bit 0x20 only: with it set, both are the small
// letter.
constexpr char kSmall = 0x20;

// Whether the word, in any case, stands at `at` (which holds its first letter) as a whole word.
bool WordAt(std::string_view code, std::size_t at, std::string_view word) {
  const std::size_t end = at + word.size();
  if (end > code.size()) {
    return false;
  }
  if (word.size() == 8) {
    // Eight letters compared at once.
    std::uint64_t bytes = 0;
    std::uint64_t letters = 0;
    std::uint64_t small = 0;
    std::memcpy(&bytes, code.data() + at, 8);
    std::memcpy(&letters, word.data(), 8);
    std::memset(&small, kSmall, 8);
    if ((bytes | small) != letters) {
      return false;
    }
  } else {
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (static_cast<char>(code[at + i] | kSmall) != word[i]) {
        return false;
      }
    }
  }
  return (at == 0 || !IsNameByte(code[at - 1])) && (end == code.size() || !IsNameByte(code[end]));
}

// Whether one of the words, in any case, stands at `at` as a whole word.
bool WordAt(std::string_view code, std::size_t at) {
  switch (code[at] | kSmall) {
    case 's':
      return WordAt(code, at, "sub");
    case 'f':
      return WordAt(code, at, "function");
    case 'p':
      return WordAt(code, at, "property");
    default:
      return false;
  }
}

#if defined(__SSE2__) || defined(TESSALY_AVX2)
// The positions of a block where a word may start, as bits (the lowest for the first), are
// those where its first two letters and its last stand: "su" with b two on, "fu" with n and
// "pr" with y seven on. Each block also gives its LFs as bits. The word found first is checked in
// full; the LFs before it are counted.
bool TakeBlock(std::string_view code, std::size_t at, unsigned starts, unsigned lfMask,
               ProcedureWord& found) {
  for (; starts != 0; starts &= starts - 1) {  // the lowest bit set, done
    const auto bit = static_cast<unsigned>(std::countr_zero(starts));
    if (WordAt(code, at + bit)) {
      found.offset = at + bit;
      found.lfs += static_cast<std::size_t>(std::popcount(lfMask & ((1U << bit) - 1)));
      return true;
    }
  }
  found.lfs += static_cast<std::size_t>(std::popcount(lfMask));
  return false;
}
#endif

// The distance of the last letter looked at from the first, and the bytes read past a block.
constexpr std::size_t kReach = 7;

#if defined(TESSALY_AVX2)
TESSALY_TARGET_AVX2 bool FindAvx2(std::string_view code, std::size_t& at, ProcedureWord& found) {
  for (; at + 32 + kReach <= code.size(); at += 32) {
    const __m256i raw = Load32(code, at);
    const __m256i first = Small32(raw);
    const __m256i second = Small32(Load32(code, at + 1));
    const __m256i third = Small32(Load32(code, at + 2));
    const __m256i eighth = Small32(Load32(code, at + kReach));
    const __m256i subOrFunction = _mm256_and_si256(
        Is32(second, 'u'), _mm256_or_si256(_mm256_and_si256(Is32(first, 's'), Is32(third, 'b')),
                                           _mm256_and_si256(Is32(first, 'f'), Is32(eighth, 'n'))));
    const __m256i property =
        _mm256_and_si256(_mm256_and_si256(Is32(first, 'p'), Is32(second, 'r')), Is32(eighth, 'y'));
    const auto starts =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(subOrFunction, property)));
    const auto lfs = static_cast<unsigned>(_mm256_movemask_epi8(Is32(raw, '\n')));
    if (TakeBlock(code, at, starts, lfs, found)) {
      return true;
    }
  }
  return false;
}
#endif

#if defined(__SSE2__)
bool FindSse2(std::string_view code, std::size_t& at, ProcedureWord& found) {
  const __m128i small = _mm_set1_epi8(kSmall);
  const auto load = [&](std::size_t offset) {
    return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code.data() + offset)),
                        small);
  };
  const auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  for (; at + 16 + kReach <= code.size(); at += 16) {
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(code.data() + at));
    const __m128i first = _mm_or_si128(raw, small);
    const __m128i second = load(at + 1);
    const __m128i third = load(at + 2);
    const __m128i eighth = load(at + kReach);
    const __m128i subOrFunction = _mm_and_si128(
        is(second, 'u'), _mm_or_si128(_mm_and_si128(is(first, 's'), is(third, 'b')),
                                      _mm_and_si128(is(first, 'f'), is(eighth, 'n'))));
    const __m128i property =
        _mm_and_si128(_mm_and_si128(is(first, 'p'), is(second, 'r')), is(eighth, 'y'));
    const auto starts =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(subOrFunction, property)));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(is(raw, '\n')));
    if (TakeBlock(code, at, starts, lfs, found)) {
      return true;
    }
  }
  return false;
}
#endif

}  // namespace

ProcedureWord FindProcedureWord(std::string_view code, std::size_t from,
                                [[maybe_unused]] ScanInstructions use) {
  ProcedureWord found;
  std::size_t at = from;
#if defined(TESSALY_AVX2)
  if (use == ScanInstructions::Best && ProcessorHasAvx2() && FindAvx2(code, at, found)) {
    return found;
  }
#endif
#if defined(__SSE2__)
  if (use != ScanInstructions::Bytes && FindSse2(code, at, found)) {
    return found;
  }
#endif
  for (; at < code.size(); ++at) {
    const char lead = static_cast<char>(code[at] | kSmall);
    if ((lead == 's' || lead == 'f' || lead == 'p') && WordAt(code, at)) {
      found.offset = at;
      return found;
    }
    found.lfs += code[at] == '\n' ? 1 : 0;
  }
  return found;
}

}  // namespace tessaly::code
