#pragma once

// Loads the VBA project of an Office document into the projects model as one more project, as
// the VBA editor shows it: "PROJECTNAME (file name)" ("PROJECTNAME (path)" when another
// document of that file name came first), each module named by its VB_Name, its
// code as the code pane shows it, its component type by its kind (and, for a document module,
// by the document's application).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/code_store.h"
#include "host/files/encoding.h"
#include "host/files/file_system.h"
#include "host/files/load_warning.h"
#include "host/memory/model.h"
#include "office/document_reader.h"

namespace tessaly::host::files {

// A module of a document as stored, for writing it out.
struct StoredModule {
  std::string name;  // its component name (UTF-8)
  office::ModuleKind kind = office::ModuleKind::Standard;
  std::string source;  // as stored: attribute lines and all, in the project's code page
};

// A document whose project was loaded.
struct LoadedDocument {
  std::filesystem::path file;
  std::string projectName;            // the project's name in the IDE
  std::vector<StoredModule> modules;  // empty unless the loader keeps the sources
};

// A document read from disk and parsed, not yet in the IDE: what may be done apart from the
// IDE, on any thread.
struct ReadDocument {
  std::optional<office::OfficeDocument> document;
  std::string error;  // why there is no document: the file or its container cannot be read
  // The file's identity; none for a document not read from a file, which is never taken for
  // another.
  std::optional<FileIdentity> identity;
};

// The largest Office document read: its macros are a small part of it, but a workbook may hold
// much data besides. Past this it is refused, rather than read whole into memory.
constexpr std::size_t kLargestDocument = std::size_t{1} << 30;

// Reads and parses a document with the reader; never throws, not even when memory runs out.
ReadDocument ReadDocumentFile(const std::filesystem::path& file, office::DocumentReader& reader);

class DocumentLoader {
 public:
  // Warnings go to `warnings`; with keepSources, each module's source as stored is kept too;
  // with lockLocked, a project locked for viewing is added locked (kProtectionLocked).
  DocumentLoader(memory::ProjectsModel& model, std::vector<LoadWarning>& warnings, bool keepSources,
                 bool lockLocked = false);

  // Adds the project of a document that was read. A document without macros or added already, a
  // module that cannot be read, whose name holds a "/" or is taken already, and a project whose
  // name is taken already become warnings. Throws
  // LoadError when the document could not be read at all (damaged, encrypted, of a format whose
  // macros are not read).
  void Add(const std::filesystem::path& file, const ReadDocument& read);

  const std::vector<LoadedDocument>& Documents() const { return documents_; }

 private:
  // The decoder of a PROJECTCODEPAGE; Windows-1252 with a warning for one that is not known.
  TextDecoder& DecoderFor(std::uint16_t codePage, const std::filesystem::path& file);
  void Warn(const std::filesystem::path& file, std::string message);

  memory::ProjectsModel& model_;
  std::vector<LoadWarning>& warnings_;
  bool keepSources_;
  bool lockLocked_;
  std::map<std::uint16_t, TextDecoder> decoders_;
  std::string text_;     // a module's decoded source, reused
  std::string scratch_;  // its code without member attributes, reused
  CodeStore store_;
  std::vector<LoadedDocument> documents_;
  std::set<FileIdentity> files_;  // of the documents added
};

}  // namespace tessaly::host::files
