#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "host/files/document_loader.h"

namespace tessaly::tools {

// Writes each document's modules, as stored (attribute lines and all, in the project's code
// page), into dir/<document's file name>/<module>.bas, .cls (class and document modules) or .frm
// (a form's code; its designer's controls and binary data are not in the project's streams
// read here and are not written), so that the code can be diffed and kept in version control.
// A module whose name could leave its folder (a path separator, "." or "..") and a second
// document of the same file name are skipped with a warning on err. Returns false when
// something could not be written.
bool ExportDocuments(const std::vector<host::files::LoadedDocument>& documents,
                     const std::filesystem::path& dir, std::ostream& err);

}  // namespace tessaly::tools
