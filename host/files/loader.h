#pragma once

// Loads VB6 projects from disk into the in-memory IDE: a .vbp as one project, a .vbg as the
// projects it names, each with its components in the file's order.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/files/code_store.h"
#include "host/files/encoding.h"
#include "host/files/module_file.h"
#include "host/files/paths.h"
#include "host/files/project_file.h"
#include "host/files/source_lines.h"
#include "host/memory/ide.h"

namespace tessaly::host::files {

// Something wrong with a file that the loading went past: a missing or unreadable file, a file
// that is not what its extension says, a duplicate name, text the code page does not define.
struct LoadWarning {
  std::string file;       // the project or group file that names the path, or the file itself
  std::int32_t line = 0;  // its line, 0 when the warning is about the whole file
  std::string message;    // names the path as written where there is one

  // "file:line: message", or "file: message" without a line.
  std::string Text() const;
};

// A file given to Load that cannot be read at all or is neither a project nor a group.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoadOptions {
  std::string encoding = "Windows-1252";  // the ANSI code page of the files (TextDecoder)
  // A project whose name a loaded project has already is skipped with a warning, as the IDE
  // holds each name once. With this set (for the command line) it loads too, and every project
  // of a name that more than one has is named after its file instead: "Project1 (a\P.vbp)",
  // the path as given to Load or resolved from a group, "\" written for "/". A project file
  // loaded already is still skipped with a warning.
  bool keepSameNamedProjects = false;
};

class ProjectLoader {
 public:
  // Throws std::invalid_argument for an encoding that is not known.
  ProjectLoader(memory::MemoryVbe& vbe, const LoadOptions& options);

  // Adds the project of a .vbp, or every project of a .vbg, to the IDE's project collection. A
  // referenced file that is missing, unreadable or not of its kind becomes a warning and the rest
  // still loads. Throws LoadError when the file itself cannot be read or is neither.
  void Load(const std::filesystem::path& file);

  const std::vector<LoadWarning>& Warnings() const { return warnings_; }
  // The file and the file lines of every component whose code was read.
  const ComponentSources& Sources() const { return sources_; }
  // The bytes of every file read so far.
  std::uintmax_t BytesRead() const { return bytesRead_; }

 private:
  // False (with a warning) when the project is skipped. An empty origin means the file was given
  // to Load: a file that cannot be read or is no project then throws LoadError.
  bool LoadProject(const std::filesystem::path& file, const std::string& origin,
                   std::int32_t originLine);
  void LoadGroup(const std::filesystem::path& file, std::string_view text);
  void AddComponentFile(memory::MemoryProject& project, const std::filesystem::path& projectFile,
                        const ComponentReference& reference);
  // The text of a file, decoded; false with `error` set when it cannot be read.
  bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error);
  // The bytes of a file into bytes_; false with `error` set when it cannot be read.
  bool ReadBytesOf(const std::filesystem::path& file, std::string& error);
  // The decoder for a file's bytes: UTF-8 after a byte-order mark, which is taken off them.
  TextDecoder& DecoderFor(std::string_view& bytes);
  void WarnOfReplaced(const std::filesystem::path& file, const TextDecoder& decoder,
                      std::size_t replaced);
  void Warn(const std::string& file, std::int32_t line, std::string message);

  memory::MemoryVbe& vbe_;
  TextDecoder decoder_;
  TextDecoder utf8_;  // for files that begin with a UTF-8 byte-order mark
  PathResolver resolver_;
  // Buffers reused from file to file: the bytes read, their text when decoded whole, the module
  // read from it and its code when member attributes were taken out of it.
  std::string bytes_;
  std::string text_;
  ModuleFile module_;
  std::string scratch_;
  // With keepSameNamedProjects: the files loaded (canonical), and for each project name the file
  // of the first project of that name and whether it still has the name as its own.
  bool keepSameNamedProjects_;
  struct FirstOfName {
    std::filesystem::path file;
    bool nameIsOwn = true;
  };
  std::set<std::filesystem::path> loadedFiles_;
  std::map<std::string, FirstOfName> sameNames_;
  CodeStore store_;  // the code of every module loaded
  std::vector<LoadWarning> warnings_;
  ComponentSources sources_;
  std::uintmax_t bytesRead_ = 0;
};

}  // namespace tessaly::host::files
