// The reader of Office documents where libgsf is not built in (the Windows build).

#include "office/document_reader.h"

namespace tessaly::office {

OfficeDocument ReadOfficeDocument(std::string_view /*bytes*/) {
  throw DocumentError("Office documents are read by the Linux build only");
}

void QuietContainerMessages() {}

void RegisterContainerTypes() {}

}  // namespace tessaly::office
