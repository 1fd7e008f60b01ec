// Whole documents: zip packages and compound files as they come, through libgsf and the VBA
// project reader. Nothing may crash; what cannot be read is a DocumentError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "office/document_reader.h"

// libgsf leaks some of what GLib allocated for it on malformed compound files (directory
// entries it passes over); our own code allocates nothing through GLib, so only those are
// left to LeakSanitizer's suppressions. Its critical messages about such files are quieted.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  tessaly::office::QuietContainerMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    tessaly::office::ReadOfficeDocument(bytes);
  } catch (const tessaly::office::DocumentError&) {
  }
  return 0;
}
