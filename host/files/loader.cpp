#include "host/files/loader.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>
#include <unordered_set>

#include "code/utf8.h"
#include "host/files/file_system.h"
#include "host/files/module_file.h"
#include "host/files/paths.h"
#include "host/files/project_file.h"
#include "host/files/text.h"
#include "office/container.h"
#include "office/document_reader.h"

namespace tessaly::host::files {

namespace fs = std::filesystem;

namespace {

// The last element of a path as written in a project file.
std::string FileNameOf(const std::string& windowsPath) {
  const std::size_t slash = windowsPath.find_last_of("\\/");
  return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

// The first bytes of a file, fewer when it is shorter; none when it cannot be read.
std::string ReadFileHead(const fs::path& file, std::size_t most) {
  std::string head(most, '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(head.data(), static_cast<std::streamsize>(most));
  head.resize(in ? most : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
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
  if (line > 0) {
    return file + ":" + std::to_string(line) + ": " + message;
  }
  return file + ": " + message;
}

// What one worker reads files with: its decoders and the buffers it reuses from file to file
// (the bytes read, their text when decoded whole, the module read from it and its code when
// member attributes were taken out of it), and the store that keeps the code it read.
class ProjectLoader::FileReader {
 public:
  FileReader(const std::string& encoding, bool hugePages)
      : decoder_(encoding), utf8_("UTF-8"), store_(hugePages) {}

  // The bytes of a file into Bytes(); false with `error` set when it cannot be read.
  bool ReadBytesOf(const fs::path& file, std::string& error) {
    return ReadFileBytes(file, bytes_, error);
  }
  std::string& Bytes() { return bytes_; }

  // The decoder for a file's bytes: UTF-8 after a byte-order mark, which is taken off them.
  TextDecoder& DecoderFor(std::string_view& bytes) {
    // The IDE writes no byte-order mark; a file that has one went through another editor, which
    // saved it as UTF-8 whatever the code page.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (bytes.substr(0, 3) == kUtf8Mark) {
      bytes.remove_prefix(3);
      return utf8_;
    }
    return decoder_;
  }

  // The text of the bytes just read; `replaced` counts what the code page does not define.
  void TextOfBytes(std::string& text, const TextDecoder*& used, std::size_t& replaced) {
    std::string_view bytes = bytes_;
    TextDecoder& decoder = DecoderFor(bytes);
    used = &decoder;
    replaced = 0;
    if (bytes.size() == bytes_.size() && decoder.KeepsAscii() && code::IsAscii(bytes_)) {
      text.swap(bytes_);  // the bytes are the text: no decoding, no copy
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
  std::string bytes_;
  std::string text_;
  ModuleFile module_;
  std::string scratch_;
  CodeStore store_;
};

// One component file read: what it warns of and what it adds, kept until the components are
// added in the project file's order.
struct ProjectLoader::ComponentLoad {
  std::vector<LoadWarning> warnings;  // before it is added; it is not added when it has none
  bool found = false;                 // read, with a name; added unless the name is taken
  std::string name;
  std::int32_t type = 0;
  std::optional<code::ModuleText> code;
  std::optional<LoadWarning> replaced;  // after it is added
  std::uintmax_t bytes = 0;
};

ProjectLoader::ProjectLoader(memory::MemoryVbe& vbe, const LoadOptions& options)
    : vbe_(vbe),
      tasks_(options.tasks != nullptr ? *options.tasks : sequential_),
      keepSameNamedProjects_(options.keepSameNamedProjects),
      documents_(vbe, warnings_, options.keepDocumentSources) {
  for (std::size_t i = 0; i < std::max<std::size_t>(tasks_.Workers(), 1); ++i) {
    readers_.push_back(std::make_unique<FileReader>(options.encoding, tasks_.Workers() == 1));
  }
}

ProjectLoader::~ProjectLoader() = default;

void ProjectLoader::Warn(const std::string& file, std::int32_t line, std::string message) {
  warnings_.push_back(LoadWarning{file, line, std::move(message)});
}

namespace {

std::optional<LoadWarning> ReplacedWarning(const fs::path& file, const TextDecoder& decoder,
                                           std::size_t replaced) {
  if (replaced == 0) {
    return std::nullopt;
  }
  return LoadWarning{file.string(), 0,
                     std::to_string(replaced) + " byte(s) are not text in " + decoder.Name() +
                         " and were read as U+FFFD"};
}

}  // namespace

void ProjectLoader::Load(const fs::path& file) {
  if (IsOfficeDocument(file)) {
    AddDocument(file, ReadDocumentFile(file));
    return;
  }
  const std::string extension = AsciiLower(file.extension().string());
  if (extension == ".vbp") {
    LoadProject(file, "", 0);
    return;
  }
  if (extension != ".vbg") {
    throw LoadError(file.string() + " is neither a project (.vbp) nor a group (.vbg)");
  }
  FileReader& reader = *readers_.front();
  std::string text;
  std::string error;
  if (!reader.ReadBytesOf(file, error)) {
    throw LoadError("cannot read " + file.string() + ": " + error);
  }
  bytesRead_ += reader.Bytes().size();
  const TextDecoder* decoder = nullptr;
  std::size_t replaced = 0;
  reader.TextOfBytes(text, decoder, replaced);
  if (auto warning = ReplacedWarning(file, *decoder, replaced)) {
    warnings_.push_back(std::move(*warning));
  }
  LoadGroup(file, text);
}

void ProjectLoader::AddDocument(const fs::path& file, const ReadDocument& read) {
  bytesRead_ += read.bytes;
  documents_.Add(file, read);
}

void ProjectLoader::ReadDocuments(const std::vector<fs::path>& files,
                                  const std::vector<office::Container>& containers,
                                  const std::vector<std::size_t>& batch,
                                  std::vector<ReadDocument>& read) {
  read.assign(batch.size(), ReadDocument{});
  // The first document of each container is read on this thread before any other: what libgsf
  // sets up on its first use of a container then happens once, here.
  office::RegisterContainerTypes();
  std::vector<bool> done(batch.size());
  for (std::size_t k = 0; k < batch.size(); ++k) {
    const office::Container container = containers[batch[k]];
    if (std::find(containersMet_.begin(), containersMet_.end(), container) ==
        containersMet_.end()) {
      containersMet_.push_back(container);
      read[k] = ReadDocumentFile(files[batch[k]]);
      done[k] = true;
    }
  }
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> workers;
  for (std::size_t t = 0; t < std::min(threads, batch.size()); ++t) {
    workers.emplace_back([&] {
      for (std::size_t k = next++; k < batch.size(); k = next++) {
        if (!done[k]) {
          read[k] = ReadDocumentFile(files[batch[k]]);
        }
      }
    });
  }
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
        Load(files[i]);
        continue;
      }
      if (taken == batch.size()) {
        batch.clear();
        for (std::size_t j = i; j < files.size() && batch.size() < kBatch; ++j) {
          if (containers[j] != office::Container::None) {
            batch.push_back(j);
          }
        }
        ReadDocuments(files, containers, batch, read);
        taken = 0;
      }
      AddDocument(files[i], read[taken++]);
    } catch (const LoadError& e) {
      errors[i] = e.what();
    }
  }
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
  for (const ProjectReference& reference : projects) {
    const auto resolved = resolver_.Resolve(file.parent_path(), reference.path);
    if (!resolved) {
      Warn(file.string(), reference.line, "missing project file '" + reference.path + "'");
      continue;
    }
    LoadProject(*resolved, file.string(), reference.line);
  }
}

bool ProjectLoader::LoadProject(const fs::path& file, const std::string& origin,
                                std::int32_t originLine) {
  const std::string where = origin.empty() ? file.string() : origin;
  FileReader& reader = *readers_.front();
  std::string text;
  std::string error;
  if (!reader.ReadBytesOf(file, error)) {
    if (origin.empty()) {
      throw LoadError("cannot read " + file.string() + ": " + error);
    }
    Warn(where, originLine, "cannot read project file '" + file.string() + "': " + error);
    return false;
  }
  bytesRead_ += reader.Bytes().size();
  const TextDecoder* decoder = nullptr;
  std::size_t replaced = 0;
  reader.TextOfBytes(text, decoder, replaced);
  if (auto warning = ReplacedWarning(file, *decoder, replaced)) {
    warnings_.push_back(std::move(*warning));
  }
  ProjectFile parsed;
  try {
    parsed = ParseProjectFile(text);
  } catch (const FormatError& e) {
    if (origin.empty()) {
      throw LoadError(file.string() + ": " + e.what());
    }
    Warn(where, originLine, "'" + file.string() + "' skipped: " + e.what());
    return false;
  }
  for (const FileProblem& problem : parsed.problems) {
    Warn(file.string(), problem.line, problem.message);
  }
  const std::string ownName = parsed.name.empty() ? file.stem().string() : parsed.name;
  std::string name = ownName;
  const auto earlier = sameNames_.find(ownName);
  if (keepSameNamedProjects_) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(file, error);
    if (!loadedFiles_.insert(error ? file : canonical).second) {
      Warn(where, originLine, "'" + file.string() + "' skipped: it is loaded already");
      return false;
    }
    if (earlier != sameNames_.end()) {
      name = NamedAfterFile(ownName, file);
    }
  }
  if (name.find('/') != std::string::npos) {
    Warn(where, originLine,
         "'" + file.string() + "' skipped: its name " + name +
             " holds a \"/\", which no VB name does");
    return false;
  }
  if (vbe_.Projects()->Find(name)) {
    Warn(where, originLine,
         "'" + file.string() + "' skipped: a project named " + name + " is loaded already");
    return false;
  }

  // The files are read by the workers, each into a slot of its own; then the components are
  // added one after the other in the file's order, so that names and warnings come out as if
  // they had been read in that order.
  std::vector<ComponentLoad> loads(parsed.components.size());
  // A few files are read at once here: waking the workers would cost more.
  constexpr std::size_t kFewFiles = 16;
  host::TaskRunner& tasks = loads.size() < kFewFiles ? sequential_ : tasks_;
  tasks.Run(loads.size(), [&](std::size_t i, std::size_t worker) {
    loads[i] = ReadComponent(*readers_[worker], file, parsed.components[i]);
  });

  auto project = memory::MakeProject(vbe_, name, parsed.type);
  // The names taken so far: a set, since a project may hold thousands of components.
  std::unordered_set<std::string> names;
  for (std::size_t i = 0; i < loads.size(); ++i) {
    ComponentLoad& load = loads[i];
    bytesRead_ += load.bytes;
    for (LoadWarning& warning : load.warnings) {
      warnings_.push_back(std::move(warning));
    }
    if (!load.found) {
      continue;
    }
    const ComponentReference& reference = parsed.components[i];
    if (!names.insert(load.name).second) {
      Warn(file.string(), reference.line,
           "'" + reference.path + "' skipped: a component named " + load.name +
               " is in the project already");
      continue;
    }
    if (load.replaced) {
      warnings_.push_back(std::move(*load.replaced));
    }
    memory::AddComponent(vbe_, *project, std::move(load.name), load.type, std::move(load.code), {});
  }
  vbe_.Projects()->Add(project);
  if (keepSameNamedProjects_) {
    if (earlier == sameNames_.end()) {
      sameNames_.emplace(ownName, FirstOfName{file, true});
    } else if (earlier->second.nameIsOwn) {
      // The first project of the name is told apart by its file too, now that it is not alone.
      vbe_.Projects()->Rename(ownName, NamedAfterFile(ownName, earlier->second.file));
      earlier->second.nameIsOwn = false;
    }
  }
  return true;
}

ProjectLoader::ComponentLoad ProjectLoader::ReadComponent(FileReader& reader,
                                                          const fs::path& projectFile,
                                                          const ComponentReference& reference) {
  ComponentLoad load;
  const std::string where = projectFile.string();
  const auto warn = [&](std::string message) {
    load.warnings.push_back(LoadWarning{where, reference.line, std::move(message)});
  };
  if (reference.kind == ComponentKind::ResFile || reference.kind == ComponentKind::RelatedDoc) {
    // The IDE lists these as components without code; their content is never read or
    // searched, so whether the file is there does not matter.
    load.found = true;
    load.name = FileNameOf(reference.path);
    load.type = reference.kind == ComponentKind::ResFile ? kResFile : kRelatedDocument;
    return load;
  }
  const auto resolved = resolver_.Resolve(projectFile.parent_path(), reference.path);
  if (!resolved) {
    warn("missing file '" + reference.path + "'");
    return load;
  }
  std::string error;
  if (!reader.ReadBytesOf(*resolved, error)) {
    warn("cannot read '" + reference.path + "': " + error);
    return load;
  }
  load.bytes = reader.Bytes().size();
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
  ModuleFile& module = reader.Module();
  std::string_view code;
  try {
    code = ReadModuleCode(text, reference.kind, module, reader.Scratch());
  } catch (const FormatError& e) {
    std::string message = "'" + reference.path + "' skipped: " + e.what();
    if (e.Line() > 0) {
      message += " at its line " + std::to_string(e.Line());
    }
    warn(std::move(message));
    return load;
  }
  if (module.name.empty()) {
    module.name = reference.name;  // the name the project file gives (already decoded)
    if (module.name.empty()) {
      warn("'" + reference.path + "' skipped: it has no Attribute VB_Name and the project file " +
           "gives it no name");
      return load;
    }
  } else if (!decodeFirst && !code::IsAscii(module.name)) {
    std::size_t inName = 0;
    module.name = decoder.Decode(module.name, &inName);
    replaced += inName;
  }
  if (module.name.find('/') != std::string::npos) {
    warn("'" + reference.path + "' skipped: its name " + module.name +
         " holds a \"/\", which no VB name does");
    return load;
  }
  CodeStore& store = reader.Store();
  if (decodeFirst || code::IsAscii(code)) {
    load.code = store.Keep(code);
  } else {
    std::size_t inCode = 0;
    char* const out = store.Reserve(code.size() * TextDecoder::kMostBytesPerByte);
    load.code = store.Commit(decoder.DecodeInto(code, out, &inCode));
    replaced += inCode;
  }
  load.found = true;
  load.name = module.name;
  load.type = module.type;
  load.replaced = ReplacedWarning(*resolved, decoder, replaced);
  return load;
}

}  // namespace tessaly::host::files
