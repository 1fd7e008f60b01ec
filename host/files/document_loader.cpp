#include "host/files/document_loader.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "code/utf8.h"
#include "host/files/file_system.h"
#include "host/files/module_file.h"
#include "host/files/paths.h"

namespace tessaly::host::files {

namespace {

std::string CodePageName(std::uint16_t codePage) {
  switch (codePage) {
    case 1252:
      return "Windows-1252";
    case 65001:
      return "UTF-8";
    default:
      return "CP" + std::to_string(codePage);
  }
}

std::int32_t ComponentTypeOf(office::ModuleKind kind, office::OfficeApplication application) {
  switch (kind) {
    case office::ModuleKind::Standard:
      return kStdModule;
    case office::ModuleKind::Class:
      return kClassModule;
    case office::ModuleKind::Form:
      return kMSForm;
    case office::ModuleKind::Document:
      break;
  }
  switch (application) {
    case office::OfficeApplication::Excel:
      return kExcelDocumentModule;
    case office::OfficeApplication::Word:
      return kWordDocumentModule;
    case office::OfficeApplication::PowerPoint:
      return kPowerPointDocumentModule;
    case office::OfficeApplication::Other:
      break;
  }
  return kOtherDocumentModule;
}

}  // namespace

DocumentLoader::DocumentLoader(memory::ProjectsModel& model, std::vector<LoadWarning>& warnings,
                               bool keepSources, bool lockLocked)
    : model_(model), warnings_(warnings), keepSources_(keepSources), lockLocked_(lockLocked) {}

void DocumentLoader::Warn(const std::filesystem::path& file, std::string message) {
  warnings_.push_back(LoadWarning{file.string(), 0, std::move(message)});
}

TextDecoder& DocumentLoader::DecoderFor(std::uint16_t codePage, const std::filesystem::path& file) {
  auto found = decoders_.find(codePage);
  if (found != decoders_.end()) {
    return found->second;
  }
  try {
    return decoders_.emplace(codePage, TextDecoder(CodePageName(codePage))).first->second;
  } catch (const std::invalid_argument&) {
    Warn(file, "its code page " + std::to_string(codePage) +
                   " is not known here; its text is read as Windows-1252");
    return decoders_.emplace(codePage, TextDecoder("Windows-1252")).first->second;
  }
}

ReadDocument ReadDocumentFile(const std::filesystem::path& file, office::DocumentReader& reader) {
  ReadDocument read;
  std::string bytes;
  std::string error;
  try {
    FileIdentity identity;
    if (!ReadFileBytes(file, kLargestDocument, bytes, error, &identity)) {
      read.error = "cannot read " + file.string() + ": " + error;
      return read;
    }
    read.identity = identity;
    read.document = reader.Read(bytes);
  } catch (const office::DocumentError& e) {
    read.error = file.string() + ": " + e.what();
  } catch (const std::bad_alloc&) {
    // Read on a worker thread: nothing may leave it, and the other files still load.
    read.document.reset();
    read.error = "cannot load " + file.string() + ": out of memory";
  } catch (const std::exception& e) {
    read.document.reset();
    read.error = "cannot load " + file.string() + ": " + e.what();
  }
  return read;
}

void DocumentLoader::Add(const std::filesystem::path& file, const ReadDocument& read) {
  if (!read.document) {
    throw LoadError(read.error);
  }
  if (read.identity && !files_.insert(*read.identity).second) {
    Warn(file, "skipped: it is loaded already");
    return;
  }
  const office::OfficeDocument& document = *read.document;
  if (!document.project) {
    Warn(file, "the document has no macros (no VBA project)");
    return;
  }
  const office::VbaProject& vba = *document.project;
  TextDecoder& decoder = DecoderFor(vba.codePage, file);
  const auto warnReplaced = [&](const std::string& where, std::size_t replaced) {
    if (replaced > 0) {
      Warn(file, where + std::to_string(replaced) + " byte(s) are not text in " + decoder.Name() +
                     " and were read as U+FFFD");
    }
  };
  std::size_t replaced = 0;
  for (const office::VbaProblem& problem : vba.problems) {
    Warn(file, problem.module.empty()
                   ? problem.message
                   : "module '" + problem.module + "' skipped: " + problem.message);
  }
  const std::string baseName =
      vba.name.empty() ? std::string("VBAProject") : decoder.Decode(vba.name, &replaced);
  warnReplaced("its project name: ", replaced);
  if (baseName.find('/') != std::string::npos) {
    Warn(file, "skipped: its project's name " + baseName + " holds a \"/\", which no VB name does");
    return;
  }
  // As the VBA editor names it; a document of a file name loaded already by its path, written
  // with "\" for "/" as a project's name never holds "/" (the result tree's keys split there).
  std::string projectName = baseName + " (" + Utf8Of(file.filename()) + ")";
  if (model_.Projects()->Find(projectName)) {
    std::string path = Utf8Of(file);
    std::replace(path.begin(), path.end(), '/', '\\');
    projectName = baseName + " (" + path + ")";
  }
  if (model_.Projects()->Find(projectName)) {
    Warn(file, "skipped: a project named " + projectName + " is loaded already");
    return;
  }
  auto project = std::make_shared<memory::MemoryProject>(projectName, kHostProject);
  project->SetDocument({baseName, Utf8Of(file)});
  if (lockLocked_ && vba.lockedForViewing) {
    project->SetProtection(kProtectionLocked);
  }
  LoadedDocument loaded{file, projectName, {}};
  std::unordered_set<std::string> names;  // of the project's components
  for (const office::VbaModule& module : vba.modules) {
    replaced = 0;
    // ASCII text in a code page that keeps it is its own UTF-8: read as it is.
    std::string_view text = module.source;
    if (!decoder.KeepsAscii() || !code::IsAscii(text)) {
      decoder.Decode(module.source, text_, &replaced);
      text = text_;
    }
    ModuleFile parsed;
    std::string_view code = text;
    try {
      code = ReadModuleCode(text, ComponentKind::Module, parsed, scratch_);
    } catch (const FormatError&) {
      parsed.name.clear();  // not as a module begins: all of it is code
    }
    if (parsed.name.empty()) {
      // No Attribute VB_Name: the module is named by its dir record.
      parsed.name =
          module.dirName.empty() ? module.streamName : decoder.Decode(module.dirName, &replaced);
    }
    if (parsed.name.empty()) {
      Warn(file, "a module without a name skipped");
      continue;
    }
    if (parsed.name.find('/') != std::string::npos) {
      // "/" separates the parts of the result tree's keys.
      Warn(file, "module '" + module.streamName + "' skipped: its name " + parsed.name +
                     " holds a \"/\", which no VB name does");
      continue;
    }
    if (!names.insert(parsed.name).second) {
      Warn(file, "module '" + module.streamName + "' skipped: a component named " + parsed.name +
                     " is in the project already");
      continue;
    }
    warnReplaced("module '" + module.streamName + "': ", replaced);
    memory::AddComponent(model_, *project, parsed.name,
                         ComponentTypeOf(module.kind, document.application), store_.Keep(code), {});
    if (keepSources_) {
      loaded.modules.push_back(StoredModule{parsed.name, module.kind, module.source});
    }
  }
  model_.Projects()->Add(project);
  documents_.push_back(std::move(loaded));
}

}  // namespace tessaly::host::files
