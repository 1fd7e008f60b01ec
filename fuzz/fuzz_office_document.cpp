// Whole documents: zip packages and compound files as they come, through the container readers
// and the VBA project reader. Nothing may crash; what cannot be read is a DocumentError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "office/document_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    tessaly::office::ReadOfficeDocument(bytes);
  } catch (const tessaly::office::DocumentError&) {
  }
  return 0;
}
