#include "host/files/loader.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <iterator>
#include <new>
#include <unordered_set>
#include <utility>

#include "code/procedures.h"
#include "code/utf8.h"
#include "host/files/file_system.h"
#include "host/files/module_file.h"
#include "host/files/paths.h"
#include "host/files/project_file.h"
#include "host/files/text.h"
#include "office/container.h"

namespace tessaly::host::files {

namespace fs = std::filesystem;

namespace {

// Whether the bytes are UTF-16 text: a byte-order mark of either order, or ASCII characters
// with a NUL byte beside each, which no ANSI file holds.
bool IsUtf16(std::string_view bytes) {
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    return true;
  }
  if (bytes.size() < 4) {
    return false;
  }
  const bool little = bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0;
  const bool big = bytes[0] == 0 && bytes[1] != 0 && bytes[2] == 0 && bytes[3] != 0;
  return little || big;
}

constexpr const char* kNotAVbName = "is not a VB name (a letter first, then letters, digits and _)";

// The last element of a path as written in a project file.
std::string FileNameOf(const std::string& windowsPath) {
  const std::size_t slash = windowsPath.find_last_of("\\/");
  return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

// Whether the file begins as an Office document does.
bool IsOfficeDocument(const fs::path& file) {
  return office::IsOfficeContainer(ReadFileHead(file, office::kContainerSignatureBytes));
}

// A project's name told apart by its file: "Project1 (a\Project1.vbp)". The path is written
// with "\" for "/", since a project's name never holds "/" (the result tree's keys split there).
std::string NamedAfterFile(const std::string& name, const fs::path& file) {
  std::string path = Utf8Of(file);
  std::replace(path.begin(), path.end(), '/', '\\');
  return name + " (" + path + ")";
}

}  // namespace

std::string LoadWarning::Text() const {
  std::string text = file;
  if (line > 0) {
    text += ":" + std::to_string(line);
  }
  text += ": " + message;
  if (count > 1) {
    text += " (" + std::to_string(count) + " times)";
  }
  return EscapeControls(text);
}

// What one worker reads files with: its decoders and the buffers it reuses from file to file
// (the bytes read, their text when decoded whole, the module read from it and its code when
// member attributes were taken out of it), and the store that keeps the code it read.
class ProjectLoader::FileReader {
 public:
  FileReader(const std::string& encoding, std::size_t smallPageBytes)
      : decoder_(encoding), utf8_("UTF-8"), store_(smallPageBytes) {}

  // The decoder of the files' code page.
  const TextDecoder& CodePageDecoder() const { return decoder_; }

  // The bytes of a file into Bytes(); false with `error` set when it cannot be read. With
  // `identity`, the file's identity goes there.
  bool ReadBytesOf(const NativePath& file, std::string& error, FileIdentity* identity = nullptr) {
    return ReadFileBytes(file, kLargestFile, bytes_, error, identity);
  }
  std::string_view Bytes() const { return bytes_.View(); }

  // The decoder for a file's bytes: UTF-8 after a byte-order mark, which is taken off them.
  TextDecoder& DecoderFor(std::string_view& bytes) {
    return code::TakeUtf8Mark(bytes) ? utf8_ : decoder_;
  }

  // The text of the bytes just read; `replaced` counts what the code page does not define.
  void TextOfBytes(std::string& text, const TextDecoder*& used, std::size_t& replaced) {
    std::string_view bytes = bytes_.View();
    TextDecoder& decoder = DecoderFor(bytes);
    used = &decoder;
    replaced = 0;
    if (bytes.size() == bytes_.size() && decoder.KeepsAscii() && code::IsAscii(bytes)) {
      text.assign(bytes);  // the bytes are the text: no decoding
      return;
    }
    decoder.Decode(bytes, text, &replaced);
  }

  std::string& Text() { return text_; }
  ModuleFile& Module() { return module_; }
  std::string& Scratch() { return scratch_; }
  CodeStore& Store() { return store_; }

 private:
  TextDecoder decoder_;
  TextDecoder utf8_;  // for files that begin with a UTF-8 byte-order mark
  ReadBuffer bytes_;
  std::string text_;
  ModuleFile module_;
  std::string scratch_;
  CodeStore store_;
};

// One component file read: what it warns of and what it adds, kept until the components are
// added in the project file's order.
struct ProjectLoader::ComponentLoad {
  // Where the project file names it, for its warnings: the project file, which outlives the
  // load, and its line.
  const fs::path* where = nullptr;
  std::int32_t line = 0;
  // The file the reference names; none when it names none (with a warning in `warnings`).
  std::optional<NativePath> resolved;
  std::vector<LoadWarning> warnings;  // before it is added; it is not added when it has any
  void Warn(std::string message) {
    warnings.push_back(LoadWarning{where->string(), line, std::move(message)});
  }
  bool found = false;  // read, with a name; added unless the name is taken
  std::string name;
  std::int32_t type = 0;
  std::optional<code::ModuleText> code;
  std::optional<std::vector<code::ProcedureSpan>> procedures;  // none: read from the code
  std::optional<SourceLines> lines;                            // where the code stands in the file
  std::optional<LoadWarning> replaced;                         // after it is added
  // Made of name, type, code and procedures when found, by the worker that read it.
  std::shared_ptr<memory::MemoryComponent> component;
};

struct ProjectLoader::ProjectStart {
  fs::path file;       // empty until a project file is named
  fs::path directory;  // the file's, which its paths are relative to
  std::string origin;  // the group file that names it, or empty
  std::int32_t originLine = 0;
  // Of finding and reading the project file, told before the project's own.
  std::vector<LoadWarning> warnings;
  std::exception_ptr failure;  // what ended the project file's reading or the start early
  bool readFailed = false;
  std::string readError;
  FileIdentity identity;  // of the project file, once read
  bool parseFailed = false;
  std::string parseError;
  ProjectFile parsed;
  std::vector<ComponentLoad> loads;  // of parsed.components, by index
  // The component files not read yet: the task that reads the last one takes the components
  // (TakeComponents), so that adding the project costs this thread little.
  std::atomic<std::size_t> unread{0};
  // Once taken: the project, under its own name, with the components to add; the warnings of
  // the components in order, told when the project is added; the sources of those read from
  // files.
  bool taken = false;
  std::shared_ptr<memory::MemoryProject> project;
  std::vector<LoadWarning> componentWarnings;
  std::vector<std::pair<const memory::MemoryComponent*, ComponentSource>> sources;
  // Task firstTask + i of `reading` reads loads[i].
  host::TaskBatch* reading = nullptr;
  std::size_t firstTask = 0;
  // The batch of a project loaded alone. Last, so that it ends (waiting for the tasks begun)
  // before what they use goes.
  std::unique_ptr<host::TaskBatch> ownReading;
};

ProjectLoader::ProjectLoader(memory::ProjectsModel& model, const LoadOptions& options,
                             std::unique_ptr<office::DocumentReader> documentReader)
    : model_(model),
      tasks_(options.tasks != nullptr ? *options.tasks : sequential_),
      keepSameNamedProjects_(options.keepSameNamedProjects),
      keeper_(options.keeper),
      documentReader_(std::move(documentReader)),
      documents_(model, warnings_, options.keepDocumentSources,
                 options.lockProjectsLockedForViewing) {
  // One worker stores all code in huge pages. Of many, each stores its first few megabytes in
  // small pages: zeroing a huge page for each at once would cost more than it saves, and would
  // hold most of it unused when the worker reads a few files only.
  constexpr std::size_t kSmallPagesFirst = std::size_t{4} << 20;
  const std::size_t smallPageBytes = tasks_.Workers() > 1 ? kSmallPagesFirst : 0;
  for (std::size_t i = 0; i < std::max<std::size_t>(tasks_.Workers(), 1); ++i) {
    readers_.push_back(std::make_unique<FileReader>(options.encoding, smallPageBytes));
  }
}

ProjectLoader::~ProjectLoader() = default;

void ProjectLoader::Warn(const std::string& file, std::int32_t line, std::string message) {
  std::string problem = file + '\0' + message;
  const auto [known, added] = warningIndex_.try_emplace(std::move(problem), warnings_.size());
  if (!added) {
    ++warnings_[known->second].count;
    return;
  }
  warnings_.push_back(LoadWarning{file, line, std::move(message)});
}

void ProjectLoader::Warn(LoadWarning warning) {
  Warn(warning.file, warning.line, std::move(warning.message));
}

std::string ProjectLoader::Failure(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  }
}

namespace {

std::optional<LoadWarning> ReplacedWarning(const NativePath& file, const TextDecoder& decoder,
                                           std::size_t replaced) {
  if (replaced == 0) {
    return std::nullopt;
  }
  return LoadWarning{fs::path(file).string(), 0,
                     std::to_string(replaced) + " byte(s) are not text in " + decoder.Name() +
                         " and were read as U+FFFD"};
}

}  // namespace

bool ProjectLoader::ReadText(const fs::path& file, std::string& text, std::string& error) {
  std::optional<LoadWarning> replaced;
  const bool read = ReadTextWith(*readers_.front(), file, text, error, replaced, nullptr);
  if (replaced) {
    Warn(std::move(*replaced));
  }
  return read;
}

bool ProjectLoader::ReadTextWith(FileReader& reader, const fs::path& file, std::string& text,
                                 std::string& error, std::optional<LoadWarning>& replacedWarning,
                                 FileIdentity* identity) {
  if (!reader.ReadBytesOf(file.native(), error, identity)) {
    return false;
  }
  if (IsUtf16(reader.Bytes())) {
    error = "UTF-16 text; VB6 project files are ANSI";
    return false;
  }
  const TextDecoder* decoder = nullptr;
  std::size_t replaced = 0;
  reader.TextOfBytes(text, decoder, replaced);
  replacedWarning = ReplacedWarning(file.native(), *decoder, replaced);
  return true;
}

std::optional<NativePath> ProjectLoader::Resolve(const fs::path& file, const fs::path& directory,
                                                 std::int32_t line, const std::string& path,
                                                 const char* what,
                                                 std::vector<LoadWarning>& warnings) {
  if (path.find('\0') != std::string::npos) {
    // The system would take the path only up to the NUL byte, another file.
    warnings.push_back(
        LoadWarning{file.string(), line, "'" + path + "' skipped: the path holds a NUL byte"});
    return std::nullopt;
  }
  auto resolved = resolver_.ResolveNative(directory, path);
  if (!resolved) {
    warnings.push_back(
        LoadWarning{file.string(), line, std::string("missing ") + what + " '" + path + "'"});
  }
  return resolved;
}

void ProjectLoader::Load(const fs::path& file) {
  try {
    LoadFile(file);
  } catch (...) {
    TrimStores();
    throw;
  }
  TrimStores();
}

void ProjectLoader::TrimStores() {
  for (const auto& reader : readers_) {
    reader->Store().Trim();
  }
}

void ProjectLoader::LoadFile(const fs::path& file) {
  const std::string extension = AsciiLower(file.extension().string());
  try {
    if (IsOfficeDocument(file)) {
      AddDocument(file, ReadDocumentFile(file, *documentReader_));
      return;
    }
    if (extension != ".vbp" && extension != ".vbg") {
      throw LoadError(file.string() + " is neither a project (.vbp) nor a group (.vbg)");
    }
    if (extension == ".vbp") {
      LoadProject(file, "", 0);
      return;
    }
    std::string text;
    std::string error;
    if (!ReadText(file, text, error)) {
      throw LoadError("cannot read " + file.string() + ": " + error);
    }
    LoadGroup(file, text);
  } catch (const LoadError& e) {
    throw LoadError(EscapeControls(e.what()));
  } catch (...) {
    throw LoadError(
        EscapeControls("cannot load " + file.string() + ": " + Failure(std::current_exception())));
  }
}

void ProjectLoader::AddDocument(const fs::path& file, const ReadDocument& read) {
  documents_.Add(file, read);
}

void ProjectLoader::ReadDocuments(const std::vector<fs::path>& files,
                                  const std::vector<std::size_t>& batch,
                                  std::vector<ReadDocument>& read) {
  read.assign(batch.size(), ReadDocument{});
  // On the loader's task runner: a pool of threads in the command-line finder, this thread
  // elsewhere.
  tasks_.Run(batch.size(), [&](std::size_t k, std::size_t /*worker*/) {
    read[k] = ReadDocumentFile(files[batch[k]], *documentReader_);
  });
}

std::vector<std::string> ProjectLoader::LoadAll(const std::vector<fs::path>& files) {
  // Documents are read and parsed a batch at a time on a few threads, each on its own, and
  // added to the IDE in order on this thread; so memory holds one batch of parsed documents.
  constexpr std::size_t kBatch = 64;
  std::vector<office::Container> containers(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    containers[i] = office::ContainerOf(ReadFileHead(files[i], office::kContainerSignatureBytes));
  }
  std::vector<std::string> errors(files.size());
  std::vector<std::size_t> batch;  // indices into files
  std::vector<ReadDocument> read;  // of the batch
  std::size_t taken = 0;           // the next of the batch to add
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      if (containers[i] == office::Container::None) {
        LoadFile(files[i]);
        continue;
      }
      if (taken == batch.size()) {
        batch.clear();
        for (std::size_t j = i; j < files.size() && batch.size() < kBatch; ++j) {
          if (containers[j] != office::Container::None) {
            batch.push_back(j);
          }
        }
        ReadDocuments(files, batch, read);
        taken = 0;
      }
      AddDocument(files[i], read[taken++]);
    } catch (const LoadError& e) {
      errors[i] = EscapeControls(e.what());
    } catch (...) {
      errors[i] = EscapeControls("cannot load " + files[i].string() + ": " +
                                 Failure(std::current_exception()));
    }
  }
  TrimStores();
  return errors;
}

void ProjectLoader::LoadGroup(const fs::path& file, std::string_view text) {
  std::vector<ProjectReference> projects;
  try {
    projects = ParseGroupFile(text);
  } catch (const FormatError& e) {
    throw LoadError(file.string() + ": " + e.what());
  }
  if (projects.empty()) {
    Warn(file.string(), 0, "names no project (no Project= or StartupProject= line)");
  }
  // The project files are read and parsed by the workers first, one task each; then the
  // component files of all the projects go to the workers as one batch in the group's order,
  // and the projects are added here one after the other as their files come in. One batch for
  // the whole group keeps the workers busy without waking them for each project, most real
  // projects being small. Each project's warnings still come out in turn.
  std::vector<ProjectStart> starts(projects.size());
  const fs::path directory = file.parent_path();
  tasks_.Run(projects.size(), [&](std::size_t k, std::size_t worker) {
    ProjectStart& project = starts[k];
    const ProjectReference& reference = projects[k];
    try {
      const auto resolved = Resolve(file, directory, reference.line, reference.path, "project file",
                                    project.warnings);
      if (resolved) {
        ReadProjectFile(project, fs::path(std::move(*resolved)), file.string(), reference.line,
                        *readers_[worker]);
      }
    } catch (...) {
      project.failure = std::current_exception();
    }
  });
  // Last, so that it ends (waiting for the tasks begun) before the projects they read into.
  const std::unique_ptr<host::TaskBatch> reading = StartReadingAll(starts);
  for (std::size_t k = 0; k < projects.size(); ++k) {
    ProjectStart& project = starts[k];
    for (LoadWarning& warning : project.warnings) {
      Warn(std::move(warning));
    }
    if (project.file.empty()) {
      continue;  // not resolved
    }
    try {
      if (project.failure) {
        std::rethrow_exception(project.failure);
      }
      FinishProject(project);
    } catch (...) {
      Warn(file.string(), projects[k].line,
           "'" + projects[k].path + "' skipped: " + Failure(std::current_exception()));
    }
  }
}

std::unique_ptr<host::TaskBatch> ProjectLoader::StartReadingAll(std::vector<ProjectStart>& starts) {
  // Task t reads component t - firstTask of the project that holds it.
  std::vector<ProjectStart*> projectOfTask;
  for (ProjectStart& project : starts) {
    if (project.file.empty() || project.failure || project.readFailed || project.parseFailed) {
      continue;
    }
    try {
      project.loads.resize(project.parsed.components.size());
      project.unread = project.loads.size();
      project.firstTask = projectOfTask.size();
      projectOfTask.insert(projectOfTask.end(), project.loads.size(), &project);
    } catch (...) {
      project.loads.clear();
      project.failure = std::current_exception();
    }
  }
  const std::size_t count = projectOfTask.size();
  std::unique_ptr<host::TaskBatch> batch = tasks_.Start(
      count, [this, projectOfTask = std::move(projectOfTask)](std::size_t t, std::size_t worker) {
        ProjectStart& project = *projectOfTask[t];
        ReadInto(project, t - project.firstTask, *readers_[worker]);
      });
  for (ProjectStart& project : starts) {
    project.reading = batch.get();
  }
  return batch;
}

bool ProjectLoader::LoadProject(const fs::path& file, const std::string& origin,
                                std::int32_t originLine) {
  ProjectStart project;
  ReadProjectFile(project, file, origin, originLine, *readers_.front());
  for (LoadWarning& warning : project.warnings) {
    Warn(std::move(warning));
  }
  StartReading(project);
  return FinishProject(project);
}

void ProjectLoader::ReadProjectFile(ProjectStart& project, const fs::path& file,
                                    const std::string& origin, std::int32_t originLine,
                                    FileReader& reader) {
  project.file = file;
  project.directory = file.parent_path();
  project.origin = origin;
  project.originLine = originLine;
  std::string text;
  std::optional<LoadWarning> replaced;
  if (!ReadTextWith(reader, file, text, project.readError, replaced, &project.identity)) {
    project.readFailed = true;
    return;
  }
  if (replaced) {
    project.warnings.push_back(std::move(*replaced));
  }
  try {
    project.parsed = ParseProjectFile(text);
  } catch (const FormatError& e) {
    project.parseError = e.what();
    project.parseFailed = true;
  }
}

void ProjectLoader::StartReading(ProjectStart& project) {
  if (project.readFailed || project.parseFailed) {
    return;
  }
  // The files are read by the workers, each into a slot of its own, and the components are
  // added one after the other in the file's order (FinishProject), so that names and warnings
  // come out as if they had been read in that order.
  project.loads.resize(project.parsed.components.size());
  project.unread = project.loads.size();
  // A few files are read at once here: waking the workers would cost more.
  constexpr std::size_t kFewFiles = 16;
  host::TaskRunner& tasks = project.loads.size() < kFewFiles ? sequential_ : tasks_;
  project.ownReading = tasks.Start(project.loads.size(), [&](std::size_t i, std::size_t worker) {
    ReadInto(project, i, *readers_[worker]);
  });
  project.reading = project.ownReading.get();
}

void ProjectLoader::ReadInto(ProjectStart& project, std::size_t i, FileReader& reader) {
  const ComponentReference& reference = project.parsed.components[i];
  ComponentLoad& load = project.loads[i];
  try {
    load = ReadComponent(reader, project, reference);
    if (load.found) {
      load.component = memory::MakeComponent(model_, std::move(load.name), load.type,
                                             std::move(load.code), std::move(load.procedures));
    }
  } catch (...) {
    // Any failure while one file is read becomes its warning: the rest still loads.
    load = ComponentLoad{};
    load.warnings.push_back(
        LoadWarning{project.file.string(), reference.line,
                    "'" + reference.path + "' skipped: " + Failure(std::current_exception())});
  }
  if (project.unread.fetch_sub(1) == 1) {
    TakeComponents(project);
  }
}

bool ProjectLoader::FinishProject(ProjectStart& start) {
  if (!WasRead(start)) {
    return false;
  }
  for (const FileProblem& problem : start.parsed.problems) {
    Warn(start.file.string(), problem.line, problem.message);
  }
  const std::string ownName = OwnName(start);
  const std::optional<std::string> name = NameToAddAs(start, ownName);
  if (!name) {
    return false;
  }
  for (std::size_t i = 0; i < start.loads.size(); ++i) {
    start.reading->Wait(start.firstTask + i);
  }
  if (!start.taken) {
    TakeComponents(start);  // a project without components: no task took them
  }
  for (LoadWarning& warning : start.componentWarnings) {
    Warn(std::move(warning));
  }
  sources_.Reserve(start.sources.size());
  for (auto& [component, source] : start.sources) {
    sources_.Add(component, std::move(source));
  }
  if (*name != ownName) {
    start.project->SetName(*name);
  }
  model_.Projects()->Add(start.project);
  if (keepSameNamedProjects_) {
    TellApartFromEarlier(ownName, start.file);
  }
  // What the reading held goes now, for the next projects' reading to use, rather than with the
  // whole group.
  std::vector<ComponentLoad>().swap(start.loads);
  std::vector<ComponentReference>().swap(start.parsed.components);
  return true;
}

bool ProjectLoader::WasRead(const ProjectStart& start) {
  const std::string& file = start.file.string();
  const bool alone = start.origin.empty();  // given to Load, not named by a group
  if (start.readFailed) {
    if (alone) {
      throw LoadError("cannot read " + file + ": " + start.readError);
    }
    Warn(start.origin, start.originLine,
         "cannot read project file '" + file + "': " + start.readError);
    return false;
  }
  if (start.parseFailed) {
    if (alone) {
      throw LoadError(file + ": " + start.parseError);
    }
    Warn(start.origin, start.originLine, "'" + file + "' skipped: " + start.parseError);
    return false;
  }
  return true;
}

std::string ProjectLoader::OwnName(const ProjectStart& start) {
  return start.parsed.name.empty() ? start.file.stem().string() : start.parsed.name;
}

std::optional<std::string> ProjectLoader::NameToAddAs(const ProjectStart& start,
                                                      const std::string& ownName) {
  const std::string& file = start.file.string();
  const std::string& where = start.origin.empty() ? file : start.origin;
  const auto skipped = [&](const std::string& why) {
    Warn(where, start.originLine, "'" + file + "' skipped: " + why);
    return std::nullopt;
  };
  std::string name = ownName;
  if (keepSameNamedProjects_) {
    if (!loadedFiles_.insert(start.identity).second) {
      return skipped("it is loaded already");
    }
    if (sameNames_.count(ownName) != 0) {
      name = NamedAfterFile(ownName, start.file);
    }
  }
  if (name.find('/') != std::string::npos) {
    return skipped("its name " + name + " holds a \"/\", which no VB name does");
  }
  const std::string& given = start.parsed.name;
  if (!given.empty() && !IsVbName(given)) {
    return skipped("the project's name '" + given + "' " + kNotAVbName);
  }
  if (model_.Projects()->Find(name)) {
    return skipped("a project named " + name + " is loaded already");
  }
  return name;
}

void ProjectLoader::TellApartFromEarlier(const std::string& ownName, const fs::path& file) {
  const auto earlier = sameNames_.find(ownName);
  if (earlier == sameNames_.end()) {
    sameNames_.emplace(ownName, FirstOfName{file, true});
  } else if (earlier->second.nameIsOwn) {
    // The first project of the name is told apart by its file too, now that it is not alone.
    model_.Projects()->Rename(ownName, NamedAfterFile(ownName, earlier->second.file));
    earlier->second.nameIsOwn = false;
  }
}

// What a project's components have taken so far: their names, and the files read into it.
struct ProjectLoader::TakenInProject {
  explicit TakenInProject(std::size_t components) {
    names.reserve(components);
    files.reserve(components);
  }
  // A set, since a project may hold thousands of components.
  std::unordered_set<std::string_view> names;
  // By their paths (resolved, so one file has one).
  std::unordered_set<fs::path::string_type> files;
};

void ProjectLoader::TakeComponents(ProjectStart& start) {
  start.project = std::make_shared<memory::MemoryProject>(OwnName(start), start.parsed.type);
  TakenInProject taken(start.loads.size());
  for (std::size_t i = 0; i < start.loads.size(); ++i) {
    ComponentLoad& load = start.loads[i];
    if (TakeComponent(start, i, taken)) {
      if (load.lines && load.resolved) {
        start.sources.emplace_back(load.component.get(), ComponentSource{std::move(*load.resolved),
                                                                         std::move(*load.lines)});
      }
      memory::AddComponent(*start.project, std::move(load.component));
    }
    // What is left of the load goes now, on the thread that read the project's last file, rather
    // than on the one that adds the projects in order.
    load = ComponentLoad{};
  }
  start.taken = true;
}

bool ProjectLoader::TakeComponent(ProjectStart& start, std::size_t i, TakenInProject& taken) {
  ComponentLoad& load = start.loads[i];
  const ComponentReference& reference = start.parsed.components[i];
  std::vector<LoadWarning>& warnings = start.componentWarnings;
  const auto skipped = [&](const std::string& why) {
    warnings.push_back(LoadWarning{start.file.string(), reference.line,
                                   "'" + reference.path + "' skipped: " + why});
    return false;
  };
  if (load.resolved && !taken.files.insert(*load.resolved).second) {
    // Read twice by the workers, but the IDE would not take it twice.
    return skipped("the project lists it already");
  }
  std::move(load.warnings.begin(), load.warnings.end(), std::back_inserter(warnings));
  if (!load.found) {
    return false;
  }
  const std::string& name = load.component->StoredName();
  if (!taken.names.insert(name).second) {
    return skipped("a component named " + name + " is in the project already");
  }
  if (load.replaced) {
    warnings.push_back(std::move(*load.replaced));
  }
  return true;
}

ProjectLoader::ComponentLoad ProjectLoader::ReadComponent(FileReader& reader,
                                                          const ProjectStart& project,
                                                          const ComponentReference& reference) {
  ComponentLoad load;
  load.where = &project.file;
  load.line = reference.line;
  if (reference.kind == ComponentKind::ResFile || reference.kind == ComponentKind::RelatedDoc) {
    // The IDE lists these as components without code; their content is never read or
    // searched, so whether the file is there does not matter.
    load.found = true;
    load.name = FileNameOf(reference.path);
    load.type = reference.kind == ComponentKind::ResFile ? kResFile : kRelatedDocument;
    return load;
  }
  load.resolved = Resolve(project.file, project.directory, reference.line, reference.path, "file",
                          load.warnings);
  if (!load.resolved) {
    return load;
  }
  const NativePath& resolved = *load.resolved;
  std::string error;
  if (!reader.ReadBytesOf(resolved, error)) {
    load.Warn("cannot read '" + reference.path + "': " + error);
    return load;
  }
  if (IsUtf16(reader.Bytes())) {
    load.Warn("'" + reference.path + "' skipped: UTF-16 text; VB6 modules are ANSI");
    return load;
  }
  std::string_view text = reader.Bytes();
  TextDecoder& decoder = reader.DecoderFor(text);
  // A code page that keeps ASCII leaves the file's structure (its line breaks and keywords) as
  // it is, so the file is read as it is and only the code it shows is decoded: straight into
  // the code store. Any other is decoded first.
  const bool decodeFirst = !decoder.KeepsAscii();
  std::size_t replaced = 0;
  if (decodeFirst) {
    decoder.Decode(text, reader.Text(), &replaced);
    text = reader.Text();
  }
  std::string_view withAttributes;  // the code with its member Attribute lines
  ModuleFile& module = reader.Module();
  if (!ReadHeader(reader, reference, text, withAttributes, load) ||
      !TakeName(decoder, decodeFirst, reference, module, replaced, load)) {
    return load;
  }
  ModuleCode code(withAttributes, module, reader.Scratch(), decoder, decodeFirst, reader.Store());
  KeptCode kept = keeper_ != nullptr ? keeper_->Keep(code) : KeepAll(code);
  replaced += code.Replaced();
  load.code = std::move(kept.code);
  load.procedures = std::move(kept.procedures);
  load.found = true;
  load.name = module.name;
  load.type = module.type;
  load.lines = SourceLines(module.firstLine, module.hiddenBefore);
  load.replaced = ReplacedWarning(resolved, decoder, replaced);
  return load;
}

bool ProjectLoader::ReadHeader(FileReader& reader, const ComponentReference& reference,
                               std::string_view text, std::string_view& code, ComponentLoad& load) {
  try {
    code = ReadModuleHeader(text, reference.kind, reader.Module());
    return true;
  } catch (const FormatError& e) {
    std::string message = "'" + reference.path + "' skipped: " + e.what();
    if (e.Line() > 0) {
      message += " at its line " + std::to_string(e.Line());
    }
    load.Warn(std::move(message));
    return false;
  }
}

bool ProjectLoader::TakeName(TextDecoder& decoder, bool decoded,
                             const ComponentReference& reference, ModuleFile& module,
                             std::size_t& replaced, ComponentLoad& load) {
  if (module.name.empty()) {
    module.name = reference.name;  // the name the project file gives (already decoded)
    if (module.name.empty()) {
      load.Warn("'" + reference.path +
                "' skipped: it has no Attribute VB_Name and the project file gives it no name");
      return false;
    }
  } else if (!decoded && !code::IsAscii(module.name)) {
    std::size_t inName = 0;
    module.name = decoder.Decode(module.name, &inName);
    replaced += inName;
  }
  if (module.name.find('/') != std::string::npos) {
    load.Warn("'" + reference.path + "' skipped: its name " + module.name +
              " holds a \"/\", which no VB name does");
    return false;
  }
  if (!IsVbName(module.name)) {
    load.Warn("'" + reference.path + "' skipped: its name '" + module.name + "' " + kNotAVbName);
    return false;
  }
  return true;
}

}  // namespace tessaly::host::files
