#pragma once

// AVX2 where GCC keeps 32-byte vectors aligned on the stack, which it does not for 64-bit
// Windows. A function built for it carries TESSALY_TARGET_AVX2 and is called only where the
// processor has AVX2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>
#define TESSALY_AVX2 1
#define TESSALY_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#endif

#include <cstddef>
#include <string_view>

namespace tessaly::code {

#if defined(TESSALY_AVX2)
// Whether the processor runs what TESSALY_TARGET_AVX2 builds.
inline bool ProcessorHasAvx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

// The small steps of the scans 32 bytes at a time, built for AVX2 (lambdas would not take the
// target). The 32 bytes of text from offset on:
TESSALY_TARGET_AVX2 inline __m256i Load32(std::string_view text, std::size_t offset) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + offset));
}

// The bytes with the bit 0x20 set: a small letter and its capital differ in that bit only, so
// both become the small letter.
TESSALY_TARGET_AVX2 inline __m256i Small32(__m256i bytes) {
  return _mm256_or_si256(bytes, _mm256_set1_epi8(0x20));
}

// All ones in each lane whose byte is c.
TESSALY_TARGET_AVX2 inline __m256i Is32(__m256i bytes, char c) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}
#endif

// The vector instructions a scan may use: the best the processor has (AVX2, SSE2), SSE2 at most,
// or none. Fewer than the processor has are for testing each way.
enum class ScanInstructions { Best, Sse2, Bytes };

}  // namespace tessaly::code
