#pragma once

// The boundary between a program and the loadable module that holds the reader of Office
// documents' containers (and zlib), so that a program maps them only when it meets a document.
// The module and the program are built from one tree by one toolchain: C++ types
// (OfficeDocument, DocumentError) cross it.

#include <cstdint>
#include <string_view>

#include "office/document_reader.h"

namespace tessaly::office {

// Changes with any change of the functions below or of the types they pass, so that a module
// left from another build is refused instead of being called.
inline constexpr std::uint32_t kReaderModuleVersion = 2;

// What the module hands back: the reader's functions (office/document_reader.h).
struct ReaderModuleFunctions {
  std::uint32_t version;  // kReaderModuleVersion of the module's build; stays the first member
  OfficeDocument (*readOfficeDocument)(std::string_view bytes);
};

// The module's one entry point. Its name stays while the table begins with its version.
inline constexpr const char* kReaderModuleEntryPoint = "tessaly_office_reader_v1";
using ReaderModuleEntryPoint = const ReaderModuleFunctions* (*)();

}  // namespace tessaly::office
