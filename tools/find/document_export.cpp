#include "tools/find/document_export.h"

#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace tessaly::tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "tessaly-find: ";

const char* ExtensionOf(office::ModuleKind kind) {
  switch (kind) {
    case office::ModuleKind::Standard:
      return ".bas";
    case office::ModuleKind::Form:
      return ".frm";
    case office::ModuleKind::Class:
    case office::ModuleKind::Document:
      break;
  }
  return ".cls";
}

// Whether a name read from a document can name a file inside its folder and nothing else.
bool IsSafeFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0:", 4)) == std::string_view::npos;
}

bool WriteFile(const fs::path& file, std::string_view bytes, std::ostream& err) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    err << kPrefix << "cannot write " << file.string() << '\n';
    return false;
  }
  return true;
}

}  // namespace

bool ExportDocuments(const std::vector<host::files::LoadedDocument>& documents, const fs::path& dir,
                     std::ostream& err) {
  bool ok = true;
  std::set<std::string> folders;
  for (const host::files::LoadedDocument& document : documents) {
    const std::string folderName = document.file.filename().string();
    if (!folders.insert(folderName).second) {
      err << kPrefix << "warning: " << document.file.string() << ": not exported: a document named "
          << folderName << " was exported to " << (dir / folderName).string() << " already\n";
      continue;
    }
    const fs::path folder = dir / folderName;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
      err << kPrefix << "cannot make " << folder.string() << ": " << error.message() << '\n';
      ok = false;
      continue;
    }
    for (const host::files::StoredModule& module : document.modules) {
      if (!IsSafeFileName(module.name)) {
        err << kPrefix << "warning: " << document.file.string() << ": module '" << module.name
            << "' not exported: its name cannot be a file name\n";
        continue;
      }
      ok = WriteFile(folder / (module.name + ExtensionOf(module.kind)), module.source, err) && ok;
    }
  }
  return ok;
}

}  // namespace tessaly::tools
