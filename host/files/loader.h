#pragma once

// Loads VB6 projects from disk into the projects model (host/memory/model.h): a .vbp as one
// project, a .vbg as the projects it names, each with its components in the file's order.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/files/code_keeper.h"
#include "host/files/code_store.h"
#include "host/files/document_loader.h"
#include "host/files/encoding.h"
#include "host/files/file_system.h"
#include "host/files/load_warning.h"
#include "host/files/module_file.h"
#include "host/files/paths.h"
#include "host/files/project_file.h"
#include "host/files/source_lines.h"
#include "host/memory/model.h"
#include "host/tasks.h"
#include "office/container.h"
#include "office/document_reader.h"

namespace tessaly::host::files {

// The largest file read, project, group or module. The IDE holds at most 65,534 lines of code
// in a module, each of at most 1,023 characters after up to 256 blanks: about 84 MB with their
// line breaks, plus a form's description. A file larger than this cannot be a VB6 file, and
// refusing it keeps a device or a runaway file from taking all memory (and keeps every line
// start of a module within 32 bits).
constexpr std::size_t kLargestFile = std::size_t{128} << 20;

struct LoadOptions {
  std::string encoding = "Windows-1252";  // the ANSI code page of the files (TextDecoder)
  bool keepDocumentSources = false;       // keep each document module's source as stored
  // A document's project locked for viewing is loaded locked (VBA's Protection 1), so that its
  // code is refused as the VBA editor refuses it; without this (the command line) it is searched.
  bool lockProjectsLockedForViewing = false;
  // A project whose name a loaded project has already is skipped with a warning, as the IDE
  // holds each name once. With this set (for the command line) it loads too, and every project
  // of a name that more than one has is named after its file instead: "Project1 (a\P.vbp)",
  // the path as given to Load or resolved from a group, "\" written for "/". A project file
  // loaded already is still skipped with a warning.
  bool keepSameNamedProjects = false;
  // Runs the reading of a project's module files (open, read, decode, header); none: one after
  // the other. The components are added in the project file's order whatever runs them.
  host::TaskRunner* tasks = nullptr;
  // Decides what of each module's code is kept (host/files/code_keeper.h); none: all of it, as
  // the IDE keeps it. Used on the workers that read the modules.
  const CodeKeeper* keeper = nullptr;
};

class ProjectLoader {
 public:
  // Reads Office documents with the reader linked into the program (office::LinkedDocumentReader,
  // in tessaly_host_files). Throws std::invalid_argument for an encoding that is not known.
  ProjectLoader(memory::ProjectsModel& model, const LoadOptions& options);
  // Reads Office documents with this reader, which must be given (in tessaly_host_files_base).
  ProjectLoader(memory::ProjectsModel& model, const LoadOptions& options,
                std::unique_ptr<office::DocumentReader> documentReader);
  ~ProjectLoader();
  ProjectLoader(const ProjectLoader&) = delete;
  ProjectLoader& operator=(const ProjectLoader&) = delete;

  // Adds the project of a .vbp, or every project of a .vbg, to the IDE's project collection. A
  // referenced file that is missing, unreadable, too large, not a regular file or not of its
  // kind becomes a warning and the rest still loads; so does any other failure while one file
  // is read, running out of memory included. An Office document (a zip package or a compound
  // file, told by its first bytes whatever its extension) adds its VBA project (DocumentLoader).
  // Throws LoadError when the file itself cannot be loaded or is none of these.
  void Load(const std::filesystem::path& file);

  // Loads the files in order, as Load one by one would, and returns for each the error that
  // Load would throw, empty when it loaded. Office documents are read and parsed on a few
  // threads ahead of their turn; everything that touches the IDE happens on this thread.
  std::vector<std::string> LoadAll(const std::vector<std::filesystem::path>& files);

  // The Office documents whose projects were loaded, in order.
  const std::vector<LoadedDocument>& Documents() const { return documents_.Documents(); }

  const std::vector<LoadWarning>& Warnings() const { return warnings_; }
  // The file and the file lines of every component whose code was read.
  const ComponentSources& Sources() const { return sources_; }

 private:
  class FileReader;
  struct ComponentLoad;
  struct ProjectStart;

  // Load without giving the unused pages of the code stores back (TrimStores), for one file of
  // many.
  void LoadFile(const std::filesystem::path& file);
  // Gives back what the code stores hold of huge pages and do not use.
  void TrimStores();
  // False (with a warning) when the project is skipped. An empty origin means the file was given
  // to Load: a file that cannot be read or is no project then throws LoadError.
  bool LoadProject(const std::filesystem::path& file, const std::string& origin,
                   std::int32_t originLine);
  // LoadProject in three steps, so that a group's next projects are read while one is added:
  // reads and parses the project file with the reader given, touching nothing shared; starts
  // reading its component files, touching nothing of the IDE; then adds the project and its
  // components with every warning in order.
  void ReadProjectFile(ProjectStart& project, const std::filesystem::path& file,
                       const std::string& origin, std::int32_t originLine, FileReader& reader);
  void StartReading(ProjectStart& project);
  // StartReading for all of a group's projects read, as one batch of tasks that the returned
  // batch's end waits for.
  std::unique_ptr<host::TaskBatch> StartReadingAll(std::vector<ProjectStart>& starts);
  // Reads component i of the project with the reader into its slot, touching nothing of the IDE.
  void ReadInto(ProjectStart& project, std::size_t i, FileReader& reader);
  bool FinishProject(ProjectStart& project);
  // FinishProject's steps. Whether the project file was read and parsed; when not, throws
  // LoadError for a file given to Load, else warns and is false.
  bool WasRead(const ProjectStart& start);
  // The name that the project file gives, else its file's.
  static std::string OwnName(const ProjectStart& start);
  // The name the project is added as, or none with a warning when it is skipped: a file loaded
  // already, a name that holds "/", is no VB name or is taken.
  std::optional<std::string> NameToAddAs(const ProjectStart& start, const std::string& ownName);
  // With keepSameNamedProjects, once the project is added: the first project of its own name is
  // named after its file too when this one is not the first.
  void TellApartFromEarlier(const std::string& ownName, const std::filesystem::path& file);
  // Makes the project under its own name and puts into it the components read, in the project
  // file's order; touches nothing shared, so that the worker reading the last one does it.
  void TakeComponents(ProjectStart& start);
  // Whether component i is taken, with its warnings in order into start.componentWarnings: not
  // when the project lists its file already, it was not read, or its name is taken.
  struct TakenInProject;
  bool TakeComponent(ProjectStart& start, std::size_t i, TakenInProject& taken);
  void LoadGroup(const std::filesystem::path& file, std::string_view text);
  void AddDocument(const std::filesystem::path& file, const ReadDocument& read);
  // Reads the documents files[batch[k]] into read[k], on a few threads.
  void ReadDocuments(const std::vector<std::filesystem::path>& files,
                     const std::vector<std::size_t>& batch, std::vector<ReadDocument>& read);
  // Reads one component file of a project with the worker's reader; touches nothing shared.
  ComponentLoad ReadComponent(FileReader& reader, const ProjectStart& project,
                              const ComponentReference& reference);
  // ReadComponent's steps after the file is read: its header, then its name; false with a
  // warning in load when the component is skipped.
  static bool ReadHeader(FileReader& reader, const ComponentReference& reference,
                         std::string_view text, std::string_view& code, ComponentLoad& load);
  static bool TakeName(TextDecoder& decoder, bool decoded, const ComponentReference& reference,
                       ModuleFile& module, std::size_t& replaced, ComponentLoad& load);
  // The file a path in a project or group file names (relative to `directory`, the file's), or
  // nothing with a warning in warnings.
  std::optional<NativePath> Resolve(const std::filesystem::path& file,
                                    const std::filesystem::path& directory, std::int32_t line,
                                    const std::string& path, const char* what,
                                    std::vector<LoadWarning>& warnings);
  // The text of a project or group file, decoded; false with `error` set when it cannot be
  // read.
  bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error);
  // The same with a worker's reader, touching nothing shared: the warning of bytes that are not
  // text is handed back, and with `identity` the file's identity.
  static bool ReadTextWith(FileReader& reader, const std::filesystem::path& file, std::string& text,
                           std::string& error, std::optional<LoadWarning>& replacedWarning,
                           FileIdentity* identity);
  // A problem once, counted when it comes again (the same file and message).
  void Warn(const std::string& file, std::int32_t line, std::string message);
  void Warn(LoadWarning warning);
  // What an exception that ended the reading of one file says.
  static std::string Failure(const std::exception_ptr& exception);

  memory::ProjectsModel& model_;
  host::SequentialTasks sequential_;
  host::TaskRunner& tasks_;
  PathResolver resolver_;
  // One reader for each worker of tasks_; the first also reads the project and group files.
  std::vector<std::unique_ptr<FileReader>> readers_;
  // With keepSameNamedProjects: the project files loaded (by their identity, which one file has
  // whatever path reaches it), and for each project name the file of the first project of that
  // name and whether it still has the name as its own.
  bool keepSameNamedProjects_;
  const CodeKeeper* keeper_;
  struct FirstOfName {
    std::filesystem::path file;
    bool nameIsOwn = true;
  };
  std::set<FileIdentity> loadedFiles_;
  std::map<std::string, FirstOfName> sameNames_;
  std::vector<LoadWarning> warnings_;
  ComponentSources sources_;
  // Where each problem is in warnings_, by its file and message.
  std::unordered_map<std::string, std::size_t> warningIndex_;
  std::unique_ptr<office::DocumentReader> documentReader_;
  DocumentLoader documents_;
};

}  // namespace tessaly::host::files
