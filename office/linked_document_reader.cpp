#include "office/document_reader.h"

namespace tessaly::office {

OfficeDocument LinkedDocumentReader::Read(std::string_view bytes) {
  return ReadOfficeDocument(bytes);
}

void LinkedDocumentReader::RegisterContainerTypes() {
  office::RegisterContainerTypes();
}

}  // namespace tessaly::office
