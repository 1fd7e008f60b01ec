#include "office/document_reader.h"

namespace tessaly::office {

OfficeDocument LinkedDocumentReader::Read(std::string_view bytes) {
  return ReadOfficeDocument(bytes);
}

}  // namespace tessaly::office
