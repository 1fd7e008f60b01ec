#include "code/byte_scan.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::code {

namespace {

// The class as at most ByteRanges::kMost ranges; none when it needs more.
std::optional<ByteRanges> RangesOf(const ByteClass& bytes) {
  ByteRanges ranges;
  for (std::size_t b = 0; b < 256;) {
    if (!bytes[b]) {
      ++b;
      continue;
    }
    std::size_t high = b;
    while (high + 1 < 256 && bytes[high + 1]) {
      ++high;
    }
    if (ranges.count == ByteRanges::kMost) {
      return std::nullopt;
    }
    const auto k = static_cast<std::size_t>(ranges.count);
    ranges.low[k] = static_cast<unsigned char>(b);
    ranges.span[k] = static_cast<unsigned char>(high - b);
    ++ranges.count;
    b = high + 1;
  }
  return ranges;
}

#if defined(__SSE2__)
// Each lane all ones where its byte is in one of the ranges: byte - low, taken unsigned, is at
// most the span.
__m128i InRanges(__m128i bytes, const ByteRanges& ranges) {
  __m128i in = _mm_setzero_si128();
  for (std::size_t k = 0; k < static_cast<std::size_t>(ranges.count); ++k) {
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(ranges.low[k])));
    const __m128i span = _mm_set1_epi8(static_cast<char>(ranges.span[k]));
    in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset));
  }
  return in;
}
#endif

}  // namespace

ByteClassFinder::ByteClassFinder(const ByteClass& bytes)
    : bytes_(bytes), ranges_(RangesOf(bytes)) {}

std::size_t ByteClassFinder::Find(std::string_view text, std::size_t from) const {
  const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  if (ranges_) {
    for (; i + 16 <= size; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(InRanges(block, *ranges_)));
      if (mask != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(mask));
      }
    }
  }
#endif
  for (; i < size; ++i) {
    if (bytes_[data[i]]) {
      return i;
    }
  }
  return std::string_view::npos;
}

BytePairFinder::BytePairFinder(const ByteClass& first, const ByteClass& second)
    : first_(first),
      second_(second),
      firstRanges_(RangesOf(first)),
      secondRanges_(RangesOf(second)) {}

std::size_t BytePairFinder::Find(std::string_view text, std::size_t from) const {
  const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  if (firstRanges_ && secondRanges_) {
    // Sixteen places at a time: each byte against its class, the byte after it against the
    // other.
    for (; i + 17 <= size; i += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(InRanges(here, *firstRanges_), InRanges(next, *secondRanges_))));
      if (mask != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(mask));
      }
    }
  }
#endif
  for (; i + 1 < size; ++i) {
    if (first_[data[i]] && second_[data[i + 1]]) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace tessaly::code
