#include "office/vba_project.h"

#include <map>

#include "office/ascii.h"
#include "office/compression.h"
#include "office/dir_stream.h"
#include "office/format_error.h"

namespace tessaly::office {

namespace {

ModuleKind KindOf(const DirModule& module, const ProjectStream& project) {
  if (module.procedural) {
    return ModuleKind::Standard;
  }
  const std::optional<ModuleKind> named = project.KindOf(module.name);
  if (named && *named != ModuleKind::Standard) {
    return *named;
  }
  return ModuleKind::Class;
}

// Reads the modules' sources, each stream once, within a budget of decompressed bytes.
class SourceReader {
 public:
  SourceReader(ProjectStorage& storage, std::size_t mostDecompressed,
               std::vector<VbaProblem>& problems)
      : storage_(storage),
        mostDecompressed_(mostDecompressed),
        budget_(mostDecompressed),
        problems_(problems) {}

  // The module's source, or none with a problem added.
  std::optional<std::string> Read(const DirModule& module) {
    const auto problem = [&](std::string message) {
      problems_.push_back({module.streamName, std::move(message)});
      return std::nullopt;
    };
    // Stream names compare without the case of ASCII letters, as VBA's names do.
    const auto [first, isNew] = streams_.try_emplace(AsciiLowered(module.streamName));
    if (!isNew) {
      ++first->second.namedAgain;
      return std::nullopt;
    }
    first->second.streamName = module.streamName;
    std::optional<std::string> stream;
    try {
      stream = storage_.VbaStream(module.streamName);
    } catch (const FormatError& e) {
      return problem(std::string("its stream cannot be read: ") + e.what());
    }
    if (!stream) {
      return problem("its stream is missing");
    }
    if (module.textOffset >= stream->size()) {
      return problem("its source text is missing; only its compiled form is there");
    }
    scratch_.clear();
    try {
      DecompressInto(std::string_view(*stream).substr(module.textOffset), scratch_, budget_);
    } catch (const FormatError& e) {
      if (scratch_.size() > budget_) {
        return problem("its source text decompresses to more than the " + std::to_string(budget_) +
                       " bytes left of the " + std::to_string(mostDecompressed_) +
                       " that a project's sources may take together");
      }
      return problem(std::string("its source text cannot be read: ") + e.what());
    }
    budget_ -= scratch_.size();
    return std::string(scratch_);  // as large as it is, not as the buffer grew
  }

  // A problem for each stream that more than one module names: it was read for the first.
  void TellStreamsNamedAgain() {
    for (const auto& [key, stream] : streams_) {
      if (stream.namedAgain > 0) {
        problems_.push_back({"", std::to_string(stream.namedAgain) +
                                     " more module(s) of the dir stream name the stream '" +
                                     stream.streamName + "' of an earlier one; they are left out"});
      }
    }
  }

 private:
  struct Stream {
    std::string streamName;  // as the first module that names it gives it
    std::size_t namedAgain = 0;
  };

  ProjectStorage& storage_;
  std::size_t mostDecompressed_;
  std::size_t budget_;  // what is left of it
  std::vector<VbaProblem>& problems_;
  std::map<std::string, Stream> streams_;  // each stream read, by its name in lower case
  std::string scratch_;
};

}  // namespace

VbaProject ReadVbaProject(ProjectStorage& storage, std::size_t mostDecompressed) {
  const std::optional<std::string> dir = storage.VbaStream("dir");
  if (!dir) {
    throw FormatError("the VBA storage has no dir stream");
  }
  DirStream parsed = ParseDirStream(Decompress(*dir, mostDecompressed));
  VbaProject project;
  project.name = std::move(parsed.name);
  project.codePage = parsed.codePage;
  if (parsed.problem) {
    project.problems.push_back({"", *parsed.problem + "; the modules after it are not read"});
  } else if (parsed.declaredModules != parsed.modules.size()) {
    project.problems.push_back(
        {"", "the dir stream declares " + std::to_string(parsed.declaredModules) +
                 " modules but describes " + std::to_string(parsed.modules.size())});
  }

  ProjectStream projectStream;
  try {
    if (const std::optional<std::string> text = storage.ProjectStream()) {
      projectStream = ParseProjectStream(*text);
      project.lockedForViewing = projectStream.lockedForViewing;
    } else {
      project.problems.push_back(
          {"",
           "the PROJECT stream is missing; modules that are not standard modules are taken "
           "for class modules"});
    }
  } catch (const FormatError& e) {
    project.problems.push_back({"", std::string("the PROJECT stream cannot be read: ") + e.what()});
  }

  SourceReader sources(storage, mostDecompressed, project.problems);
  for (DirModule& module : parsed.modules) {
    std::optional<std::string> source = sources.Read(module);
    if (!source) {
      continue;
    }
    const ModuleKind kind = KindOf(module, projectStream);
    project.modules.push_back(
        VbaModule{std::move(module.streamName), std::move(module.name), kind, std::move(*source)});
  }
  sources.TellStreamsNamedAgain();
  return project;
}

}  // namespace tessaly::office
