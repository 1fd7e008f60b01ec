#pragma once

// AVX2 where GCC keeps 32-byte vectors aligned on the stack, which it does not for 64-bit
// Windows. A function built for it carries TESSALY_TARGET_AVX2 and is called only where the
// processor has AVX2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>
#define TESSALY_AVX2 1
#define TESSALY_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#endif

namespace tessaly::code {

#if defined(TESSALY_AVX2)
// Whether the processor runs what TESSALY_TARGET_AVX2 builds.
inline bool ProcessorHasAvx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

// The vector instructions a scan may use: the best the processor has (AVX2, SSE2), SSE2 at most,
// or none. Fewer than the processor has are for testing each way.
enum class ScanInstructions { Best, Sse2, Bytes };

}  // namespace tessaly::code
