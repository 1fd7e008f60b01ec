#include "tools/find/document_export.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "host/files/paths.h"
#include "host/files/text.h"
#include "tools/find/file_writer.h"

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

// A file name as the system compares it: in one letter case where it ignores case.
std::string Compared(std::string name) {
  if (FileNamesIgnoreCase()) {
    for (char& c : name) {
      c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return name;
}

// The name of a file to write on this system: a device's name gets one that is not.
std::string FileNameHere(const std::string& name) {
  return ReservesDeviceNames() ? AvoidDeviceName(name) : name;
}

// The folders of a document's path above it, the nearest first.
std::vector<std::string> FoldersAbove(const fs::path& file) {
  std::error_code error;
  fs::path absolute = fs::absolute(file, error);
  if (error) {
    absolute = file;
  }
  std::vector<std::string> folders;
  for (const fs::path& part : absolute.lexically_normal().parent_path().relative_path()) {
    if (!part.empty()) {
      folders.push_back(host::files::Utf8Of(part));
    }
  }
  std::reverse(folders.begin(), folders.end());
  return folders;
}

// The folders that the documents of one file name are exported to: that name with the fewest
// of the nearest folders above each that tell them apart, "PERSONAL.XLSB (alice_XLSTART)".
void NameApart(const std::vector<host::files::LoadedDocument>& documents,
               const std::vector<std::size_t>& same, std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> above;
  std::size_t deepest = 0;
  for (const std::size_t i : same) {
    above.push_back(FoldersAbove(documents[i].file));
    deepest = std::max(deepest, above.back().size());
  }
  for (std::size_t depth = 1;; ++depth) {
    std::vector<std::string> labels;
    std::set<std::string> distinct;
    for (const std::vector<std::string>& folders : above) {
      std::string label;
      for (std::size_t k = std::min(depth, folders.size()); k-- > 0;) {
        label += (label.empty() ? "" : "_") + folders[k];
      }
      distinct.insert(Compared(label));
      labels.push_back(std::move(label));
    }
    if (distinct.size() == labels.size() || depth >= deepest) {
      for (std::size_t k = 0; k < same.size(); ++k) {
        names[same[k]] += " (" + labels[k] + ")";
      }
      return;
    }
  }
}

// The folder of each document: its file name, told apart from the other documents' (by the
// folders above it, then by a number should that not do).
std::vector<std::string> FolderNames(const std::vector<host::files::LoadedDocument>& documents) {
  std::vector<std::string> names;
  std::map<std::string, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    names.push_back(host::files::Utf8Of(documents[i].file.filename()));
    byName[Compared(names.back())].push_back(i);
  }
  for (const auto& [name, same] : byName) {
    if (same.size() > 1) {
      NameApart(documents, same, names);
    }
  }
  std::set<std::string> taken;
  for (std::string& name : names) {
    name = FileNameHere(name);
    const std::string base = name;
    for (int number = 2; !taken.insert(Compared(name)).second; ++number) {
      name = base + " " + std::to_string(number);
    }
  }
  return names;
}

class Exporter {
 public:
  explicit Exporter(std::ostream& err) : err_(err) {}

  bool Ok() const { return ok_; }

  void Export(const OutputFolder& dir, const host::files::LoadedDocument& document,
              const std::string& folderName) {
    std::optional<OutputFolder> folder;
    try {
      folder.emplace(dir.Sub(folderName));
    } catch (const WriteError& e) {
      Error(e.what());
      return;
    }
    std::map<std::string, std::string> written;  // the files of the folder, to their modules
    for (const host::files::StoredModule& module : document.modules) {
      if (!IsSafeFileName(module.name)) {
        Error(host::files::Utf8Of(document.file) + ": module '" + module.name +
              "' not exported: its name cannot be a file name");
        continue;
      }
      const std::string wanted = module.name + ExtensionOf(module.kind);
      const std::string file = FileNameHere(wanted);
      const auto [earlier, fresh] = written.emplace(Compared(file), module.name);
      if (!fresh) {
        Error(host::files::Utf8Of(document.file) + ": module '" + module.name +
              "' not exported: module '" + earlier->second + "' is written to " + file);
        continue;
      }
      try {
        folder->WriteFile(file, module.source);
      } catch (const WriteError& e) {
        Error(e.what());
        continue;
      }
      if (file != wanted) {
        std::string message = host::files::Utf8Of(document.file);
        message += ": module '" + module.name + "' written as " + file;
        message += ": " + wanted + " names a device here";
        Warn(message);
      }
    }
  }

  void Error(const std::string& message) {
    err_ << kPrefix << host::files::EscapeControls(message) << '\n';
    ok_ = false;
  }

 private:
  void Warn(const std::string& message) {
    err_ << kPrefix << "warning: " << host::files::EscapeControls(message) << '\n';
  }

  std::ostream& err_;
  bool ok_ = true;
};

}  // namespace

bool ExportDocuments(const std::vector<host::files::LoadedDocument>& documents, const fs::path& dir,
                     std::ostream& err) {
  Exporter exporter(err);
  std::optional<OutputFolder> folder;
  try {
    folder.emplace(OutputFolder::Make(dir));
  } catch (const WriteError& e) {
    exporter.Error(e.what());
    return false;
  }
  const std::vector<std::string> folders = FolderNames(documents);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    exporter.Export(*folder, documents[i], folders[i]);
  }
  return exporter.Ok();
}

}  // namespace tessaly::tools
