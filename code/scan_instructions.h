#pragma once

namespace tessaly::code {

// The vector instructions a scan may use: the best the processor has (AVX2, SSE2), SSE2 at most,
// or none. Fewer than the processor has are for testing each way.
enum class ScanInstructions { Best, Sse2, Bytes };

}  // namespace tessaly::code
