// A loader that reads Office documents with the reader linked into the program. Kept apart from
// the loader itself so that a program that opens the reader as a module (tessaly-find on Linux)
// links neither this nor the reader.

#include <memory>

#include "host/files/loader.h"
#include "office/document_reader.h"

namespace tessaly::host::files {

ProjectLoader::ProjectLoader(memory::ProjectsModel& model, const LoadOptions& options)
    : ProjectLoader(model, options, std::make_unique<office::LinkedDocumentReader>()) {}

}  // namespace tessaly::host::files
