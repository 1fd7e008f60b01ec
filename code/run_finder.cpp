#include "code/run_finder.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "code/pattern.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::code {

namespace {

// A condition as 1 or 0, for combining conditions without branches.
unsigned char Bit(bool condition) {
  return condition ? 1 : 0;
}

bool IsSmallLetter(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

RunFinder::RunFinder(std::string_view run, bool ignoreAsciiCase,
                     [[maybe_unused]] ScanInstructions use)
    : run_(run) {
#if defined(TESSALY_AVX2)
  avx2_ = use == ScanInstructions::Best && ProcessorHasAvx2();
#endif
#if defined(__SSE2__)
  sse2_ = use != ScanInstructions::Bytes;
#endif
  for (std::size_t c = 0; c < kBytes; ++c) {
    const bool capital = c >= 'A' && c <= 'Z';
    fold_[c] = static_cast<unsigned char>(ignoreAsciiCase && capital ? c + ('a' - 'A') : c);
  }
  for (char& c : run_) {
    c = static_cast<char>(fold_[static_cast<unsigned char>(c)]);
  }
  // The two bytes looked for first are the rarest in code, so that few places are checked in
  // full; first_ stands before last_ in the run (both at 0 in a run of one byte).
  const auto rarer = [&](std::size_t a, std::size_t b) {
    return CommonnessInCode(static_cast<unsigned char>(run_[a])) <
           CommonnessInCode(static_cast<unsigned char>(run_[b]));
  };
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < run_.size(); ++i) {
    rarest = rarer(i, rarest) ? i : rarest;
  }
  std::size_t second = rarest == 0 ? run_.size() - 1 : 0;
  for (std::size_t i = 0; i < run_.size(); ++i) {
    second = i != rarest && rarer(i, second) ? i : second;
  }
  firstAt_ = std::min(rarest, second);
  lastAt_ = std::max(rarest, second);
  first_ = static_cast<unsigned char>(run_[firstAt_]);
  last_ = static_cast<unsigned char>(run_[lastAt_]);
  // A small letter and its capital differ in the bit 0x20 only: with that bit set on the text's
  // byte, both compare equal to the small letter.
  firstCase_ = ignoreAsciiCase && IsSmallLetter(first_) ? 0x20 : 0;
  lastCase_ = ignoreAsciiCase && IsSmallLetter(last_) ? 0x20 : 0;
}

std::size_t RunFinder::Find(std::string_view text, std::size_t from) const {
  const std::size_t m = run_.size();
  if (text.size() < m) {
    return std::string_view::npos;
  }
  const std::size_t starts = text.size() - m + 1;  // the positions where the run fits
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Locals, not members, in the loop: the text's bytes could alias the members, which would
  // keep the compiler from vectorising it.
  const unsigned char first = first_;
  const unsigned char last = last_;
  const unsigned char firstCase = firstCase_;
  const unsigned char lastCase = lastCase_;
  const std::size_t firstAt = firstAt_;
  const std::size_t lastAt = lastAt_;
  std::size_t at = from;
#if defined(TESSALY_AVX2)
  if (avx2_) {
    if (const std::size_t found = FindAvx2(text, at, starts); found != std::string_view::npos) {
      return found;
    }
  }
#endif
#if defined(__SSE2__)
  // Sixteen positions at a time: a bit mask of those where the first and the last byte are
  // right, walked bit by bit.
  const __m128i firstBytes = _mm_set1_epi8(static_cast<char>(first));
  const __m128i lastBytes = _mm_set1_epi8(static_cast<char>(last));
  const __m128i firstCases = _mm_set1_epi8(static_cast<char>(firstCase));
  const __m128i lastCases = _mm_set1_epi8(static_cast<char>(lastCase));
  const auto load = [&](std::size_t offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
  };
  for (; sse2_ && at + 16 <= starts; at += 16) {
    const __m128i firstHere =
        _mm_cmpeq_epi8(_mm_or_si128(load(at + firstAt), firstCases), firstBytes);
    const __m128i lastHere = _mm_cmpeq_epi8(_mm_or_si128(load(at + lastAt), lastCases), lastBytes);
    auto pairs = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firstHere, lastHere)));
    while (pairs != 0) {
      const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(pairs));
      if (MatchesAt(text, candidate)) {
        return candidate;
      }
      pairs &= pairs - 1;  // the lowest bit set, done
    }
  }
#endif
  for (; at + kBlock <= starts; at += kBlock) {
    unsigned char pairs = 0;
    for (std::size_t j = 0; j < kBlock; ++j) {
      // & rather than &&: both sides are cheap, and no branch keeps the loop vectorisable.
      pairs |= Bit((bytes[at + j + firstAt] | firstCase) == first) &
               Bit((bytes[at + j + lastAt] | lastCase) == last);
    }
    if (pairs != 0) {
      for (std::size_t j = 0; j < kBlock; ++j) {
        if (PairAt(bytes, at + j) && MatchesAt(text, at + j)) {
          return at + j;
        }
      }
    }
  }
  for (; at < starts; ++at) {
    if (PairAt(bytes, at) && MatchesAt(text, at)) {
      return at;
    }
  }
  return std::string_view::npos;
}

#if defined(TESSALY_AVX2)
namespace {

// The positions of a block of 32 where both bytes looked for are right, as bits: the byte at
// firsts + i (with the bits of `cases` set) is `first`, and the byte at lasts + i is `last`.
TESSALY_TARGET_AVX2 std::uint32_t PairsOf32(const unsigned char* firsts, const unsigned char* lasts,
                                            __m256i first, __m256i last, __m256i firstCase,
                                            __m256i lastCase) {
  const __m256i firstHere = _mm256_cmpeq_epi8(
      _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(firsts)), firstCase),
      first);
  const __m256i lastHere = _mm256_cmpeq_epi8(
      _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lasts)), lastCase), last);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(firstHere, lastHere)));
}

}  // namespace

TESSALY_TARGET_AVX2 std::size_t RunFinder::FindAvx2(std::string_view text, std::size_t& at,
                                                    std::size_t starts) const {
  // Sixty-four positions at a time, two blocks of 32 as the sixteen of SSE2 in Find. The bytes
  // are read through locals: the text could alias the members, which would then be read again
  // on every step.
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const firsts = bytes + firstAt_;
  const unsigned char* const lasts = bytes + lastAt_;
  const __m256i first = _mm256_set1_epi8(static_cast<char>(first_));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(last_));
  const __m256i firstCase = _mm256_set1_epi8(static_cast<char>(firstCase_));
  const __m256i lastCase = _mm256_set1_epi8(static_cast<char>(lastCase_));
  while (at + 32 <= starts) {
    std::uint64_t pairs = PairsOf32(firsts + at, lasts + at, first, last, firstCase, lastCase);
    std::size_t step = 32;
    if (at + 64 <= starts) {
      pairs |= static_cast<std::uint64_t>(
                   PairsOf32(firsts + at + 32, lasts + at + 32, first, last, firstCase, lastCase))
               << 32;
      step = 64;
    }
    for (; pairs != 0; pairs &= pairs - 1) {  // the lowest bit set, done
      const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(pairs));
      if (MatchesAt(text, candidate)) {
        return candidate;
      }
    }
    at += step;
  }
  return std::string_view::npos;
}
#endif

bool RunFinder::PairAt(const unsigned char* bytes, std::size_t at) const {
  const auto first = static_cast<unsigned char>(bytes[at + firstAt_] | firstCase_);
  const auto last = static_cast<unsigned char>(bytes[at + lastAt_] | lastCase_);
  return first == first_ && last == last_;
}

bool RunFinder::MatchesAt(std::string_view text, std::size_t at) const {
  for (std::size_t i = 0; i < run_.size(); ++i) {
    if (fold_[static_cast<unsigned char>(text[at + i])] != static_cast<unsigned char>(run_[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace tessaly::code
