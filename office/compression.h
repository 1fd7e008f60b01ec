#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly::office {

// Decompresses a CompressedContainer (MS-OVBA 2.4.1): a signature byte 1, then chunks of at most
// 4096 decompressed bytes, each raw or a run of token sequences of literal bytes and copy
// tokens. The container runs to the end of `container`. Throws FormatError for a wrong
// signature, a chunk header or a copy token cut off, a chunk that declares more bytes than the
// container has left, a raw chunk of the wrong size, a copy token that reaches before its
// chunk, or a chunk that decompresses to more than 4096 bytes. So the output is never larger
// than 4096 bytes for every 3 bytes of input. Throws FormatError too when the output would be
// larger than `most` bytes.
std::string Decompress(std::string_view container, std::size_t most = SIZE_MAX);

// The same, appending to out (whose buffer is reused, so its capacity may be more than it
// holds); `most` bounds what is appended. When it throws, what it appended is unspecified.
void DecompressInto(std::string_view container, std::string& out, std::size_t most = SIZE_MAX);

}  // namespace tessaly::office
