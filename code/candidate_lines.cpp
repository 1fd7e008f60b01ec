#include "code/candidate_lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly::code {

std::size_t CountLineBreaks(std::string_view text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, each lane counting its LFs and its CRs that are not before an LF (at
  // most one a block, so a lane holds up to 255 blocks before it is summed).
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  while (i + 17 <= size) {
    __m128i lanes = zero;
    for (int block = 0; block < 255 && i + 17 <= size; ++block, i += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
      const __m128i bareCrs = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
      // A lane that matches is all ones, -1: subtracting it counts one.
      lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(here, lf), bareCrs));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == '\n') {
      ++count;
    } else if (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')) {
      ++count;
    }
  }
  return count;
}

}  // namespace tessaly::code
