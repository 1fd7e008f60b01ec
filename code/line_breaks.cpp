#include "code/line_breaks.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::code {

namespace {

// Each way below counts in byte lanes: a compare gives -1 where a byte matches, and subtracting
// it adds one to the lane. A lane takes 255 blocks before it must be summed.
constexpr int kBlocksPerSum = 255;

#if defined(__SSE2__)
std::size_t SumOfLanes(__m128i lanes) {
  const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Counts from `at` while a block and the byte after it can be loaded; at moves past them.
void CountSse2(std::string_view text, std::size_t& at, LineBreakCounts& counts) {
  const char* const data = text.data();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (at + 17 <= text.size()) {
    __m128i lfLanes = _mm_setzero_si128();
    __m128i bareLanes = _mm_setzero_si128();
    for (int block = 0; block < kBlocksPerSum && at + 17 <= text.size(); ++block, at += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
      lfLanes = _mm_sub_epi8(lfLanes, _mm_cmpeq_epi8(here, lf));
      bareLanes = _mm_sub_epi8(
          bareLanes, _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr)));
    }
    counts.lfs += SumOfLanes(lfLanes);
    counts.bareCrs += SumOfLanes(bareLanes);
  }
}
#endif

#if defined(TESSALY_AVX2)
TESSALY_TARGET_AVX2 std::size_t SumOfLanes32(__m256i lanes) {
  const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
  return static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) +
         static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
         static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) +
         static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
}

// As CountSse2, 32 bytes at a time.
TESSALY_TARGET_AVX2 void CountAvx2(std::string_view text, std::size_t& at,
                                   LineBreakCounts& counts) {
  const char* const data = text.data();
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  while (at + 33 <= text.size()) {
    __m256i lfLanes = _mm256_setzero_si256();
    __m256i bareLanes = _mm256_setzero_si256();
    for (int block = 0; block < kBlocksPerSum && at + 33 <= text.size(); ++block, at += 32) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 1));
      lfLanes = _mm256_sub_epi8(lfLanes, _mm256_cmpeq_epi8(here, lf));
      bareLanes = _mm256_sub_epi8(
          bareLanes, _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr)));
    }
    counts.lfs += SumOfLanes32(lfLanes);
    counts.bareCrs += SumOfLanes32(bareLanes);
  }
}
#endif

#if defined(__SSE2__)
// Whether every LF of the blocks from `at` on stands after a CR, and every CR before an LF, while
// a block and the byte before it can be loaded; counts their LFs, and moves at past them.
bool CrLfsSse2(std::string_view text, std::size_t& at, std::size_t& lfs) {
  const char* const data = text.data();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
    const __m128i lfs16 = _mm_cmpeq_epi8(here, lf);
    if (_mm_movemask_epi8(_mm_xor_si128(lfs16, _mm_cmpeq_epi8(before, cr))) != 0) {
      return false;
    }
    lfs += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(lfs16))));
  }
  return true;
}
#endif

#if defined(TESSALY_AVX2)
// As CrLfsSse2, 32 bytes at a time.
TESSALY_TARGET_AVX2 bool CrLfsAvx2(std::string_view text, std::size_t& at, std::size_t& lfs) {
  for (; at + 32 <= text.size(); at += 32) {
    const __m256i lfs32 = Is32(Load32(text, at), '\n');
    if (_mm256_movemask_epi8(_mm256_xor_si256(lfs32, Is32(Load32(text, at - 1), '\r'))) != 0) {
      return false;
    }
    lfs +=
        static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm256_movemask_epi8(lfs32))));
  }
  return true;
}
#endif

}  // namespace

std::optional<std::size_t> CountCrLfs(std::string_view text,
                                      [[maybe_unused]] ScanInstructions use) {
  if (text.empty()) {
    return 0;
  }
  if (text.front() == '\n' || text.back() == '\r') {
    return std::nullopt;  // an LF after no CR, or a CR before no LF
  }
  std::size_t lfs = 0;
  std::size_t at = 1;  // each byte is looked at with the one before it
#if defined(TESSALY_AVX2)
  if (use == ScanInstructions::Best && ProcessorHasAvx2() && !CrLfsAvx2(text, at, lfs)) {
    return std::nullopt;
  }
#endif
#if defined(__SSE2__)
  if (use != ScanInstructions::Bytes && !CrLfsSse2(text, at, lfs)) {
    return std::nullopt;
  }
#endif
  for (; at < text.size(); ++at) {
    if ((text[at] == '\n') != (text[at - 1] == '\r')) {
      return std::nullopt;
    }
    lfs += text[at] == '\n' ? 1 : 0;
  }
  return lfs;
}

LineBreakCounts CountLineBreakKinds(std::string_view text, [[maybe_unused]] ScanInstructions use) {
  LineBreakCounts counts;
  std::size_t at = 0;
#if defined(TESSALY_AVX2)
  if (use == ScanInstructions::Best && ProcessorHasAvx2()) {
    CountAvx2(text, at, counts);
  }
#endif
#if defined(__SSE2__)
  if (use != ScanInstructions::Bytes) {
    CountSse2(text, at, counts);
  }
#endif
  for (; at < text.size(); ++at) {
    if (text[at] == '\n') {
      ++counts.lfs;
    } else if (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')) {
      ++counts.bareCrs;
    }
  }
  return counts;
}

}  // namespace tessaly::code
