// The MS-OVBA parsers: decompression, the dir stream and the PROJECT stream. None may crash; a
// decompression gives at most 4096 bytes for every 3 bytes read, and what compresses must come
// back as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "office/compression.h"
#include "office/dir_stream.h"
#include "office/format_error.h"
#include "office/project_stream.h"
#include "office/testing/project_writer.h"

using namespace tessaly::office;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::string decompressed = Decompress(bytes);
    if (decompressed.size() > (size / 3 + 1) * 4096) {
      std::abort();
    }
    const DirStream dir = ParseDirStream(decompressed);
    if (dir.modules.size() > decompressed.size()) {
      std::abort();
    }
  } catch (const FormatError&) {
  }
  ParseDirStream(bytes);
  ParseProjectStream(bytes).KindOf("Module1");
  if (Decompress(testing::Compress(bytes, size % 2 == 0)) != bytes) {
    std::abort();
  }
  return 0;
}
