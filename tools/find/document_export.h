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
// Documents of the same file name go to folders told apart by the folders above them
// ("PERSONAL.XLSB (alice_XLSTART)"). Files are written only inside dir, never through a link
// found there (OutputFolder); on Windows a module named as a device (CON, NUL, COM1, ...) is
// written as CON_.bas. A module whose name could leave its folder (a path separator, "." or
// "..") is not written. Returns false, having said why on err, when anything was not written.
bool ExportDocuments(const std::vector<host::files::LoadedDocument>& documents,
                     const std::filesystem::path& dir, std::ostream& err);

}  // namespace tessaly::tools
