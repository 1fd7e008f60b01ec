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
// The ranges of a class as vectors, N of them, so that a scan keeps them in registers.
template <int N>
struct RangeVectors {
  explicit RangeVectors(const ByteRanges& ranges) {
    for (std::size_t k = 0; k < N; ++k) {
      low[k] = _mm_set1_epi8(static_cast<char>(ranges.low[k]));
      span[k] = _mm_set1_epi8(static_cast<char>(ranges.span[k]));
    }
  }
  // Each lane all ones where its byte is in one of the ranges: byte - low, taken unsigned, is
  // at most the span.
  __m128i In(__m128i bytes) const {
    __m128i in = _mm_setzero_si128();
    for (std::size_t k = 0; k < N; ++k) {
      const __m128i offset = _mm_sub_epi8(bytes, low[k]);
      in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(offset, span[k]), offset));
    }
    return in;
  }
  __m128i low[N];
  __m128i span[N];
};

__m128i Load(const unsigned char* data, std::size_t at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
}

// The first byte of the class from `at` on among the blocks of sixteen, or npos with `at` after
// the last block looked at.
template <int N>
std::size_t FindInClass(const unsigned char* data, std::size_t size, std::size_t& at,
                        const ByteRanges& ranges) {
  const RangeVectors<N> in(ranges);
  for (; at + 16 <= size; at += 16) {
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(in.In(Load(data, at))));
    if (mask != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  return std::string_view::npos;
}

// The same for a byte of the first class right before one of the second: each byte against its
// class, the byte after it against the other.
template <int N, int M>
std::size_t FindPair(const unsigned char* data, std::size_t size, std::size_t& at,
                     const ByteRanges& first, const ByteRanges& second) {
  const RangeVectors<N> inFirst(first);
  const RangeVectors<M> inSecond(second);
  for (; at + 17 <= size; at += 16) {
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(inFirst.In(Load(data, at)), inSecond.In(Load(data, at + 1)))));
    if (mask != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  return std::string_view::npos;
}

template <int N>
std::size_t FindPairWith(const unsigned char* data, std::size_t size, std::size_t& at,
                         const ByteRanges& first, const ByteRanges& second) {
  switch (second.count) {
    case 1:
      return FindPair<N, 1>(data, size, at, first, second);
    case 2:
      return FindPair<N, 2>(data, size, at, first, second);
    case 3:
      return FindPair<N, 3>(data, size, at, first, second);
    default:
      return FindPair<N, 4>(data, size, at, first, second);
  }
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
  if (ranges_ && ranges_->count > 0) {
    std::size_t found = std::string_view::npos;
    switch (ranges_->count) {
      case 1:
        found = FindInClass<1>(data, size, i, *ranges_);
        break;
      case 2:
        found = FindInClass<2>(data, size, i, *ranges_);
        break;
      case 3:
        found = FindInClass<3>(data, size, i, *ranges_);
        break;
      default:
        found = FindInClass<4>(data, size, i, *ranges_);
        break;
    }
    if (found != std::string_view::npos) {
      return found;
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
  if (firstRanges_ && secondRanges_ && firstRanges_->count > 0 && secondRanges_->count > 0) {
    std::size_t found = std::string_view::npos;
    switch (firstRanges_->count) {
      case 1:
        found = FindPairWith<1>(data, size, i, *firstRanges_, *secondRanges_);
        break;
      case 2:
        found = FindPairWith<2>(data, size, i, *firstRanges_, *secondRanges_);
        break;
      case 3:
        found = FindPairWith<3>(data, size, i, *firstRanges_, *secondRanges_);
        break;
      default:
        found = FindPairWith<4>(data, size, i, *firstRanges_, *secondRanges_);
        break;
    }
    if (found != std::string_view::npos) {
      return found;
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
