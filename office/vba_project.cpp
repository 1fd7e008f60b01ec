#include "office/vba_project.h"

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

// The module's source, or none with a problem added.
std::optional<std::string> ReadSource(ProjectStorage& storage, const DirModule& module,
                                      std::vector<VbaProblem>& problems) {
  const auto problem = [&](std::string message) {
    problems.push_back({module.streamName, std::move(message)});
    return std::nullopt;
  };
  std::optional<std::string> stream;
  try {
    stream = storage.VbaStream(module.streamName);
  } catch (const FormatError& e) {
    return problem(std::string("its stream cannot be read: ") + e.what());
  }
  if (!stream) {
    return problem("its stream is missing");
  }
  if (module.textOffset >= stream->size()) {
    return problem("its source text is missing; only its compiled form is there");
  }
  try {
    return Decompress(std::string_view(*stream).substr(module.textOffset));
  } catch (const FormatError& e) {
    return problem(std::string("its source text cannot be read: ") + e.what());
  }
}

}  // namespace

VbaProject ReadVbaProject(ProjectStorage& storage) {
  const std::optional<std::string> dir = storage.VbaStream("dir");
  if (!dir) {
    throw FormatError("the VBA storage has no dir stream");
  }
  DirStream parsed = ParseDirStream(Decompress(*dir));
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
    } else {
      project.problems.push_back(
          {"",
           "the PROJECT stream is missing; modules that are not standard modules are taken "
           "for class modules"});
    }
  } catch (const FormatError& e) {
    project.problems.push_back({"", std::string("the PROJECT stream cannot be read: ") + e.what()});
  }

  for (DirModule& module : parsed.modules) {
    std::optional<std::string> source = ReadSource(storage, module, project.problems);
    if (!source) {
      continue;
    }
    const ModuleKind kind = KindOf(module, projectStream);
    project.modules.push_back(
        VbaModule{std::move(module.streamName), std::move(module.name), kind, std::move(*source)});
  }
  return project;
}

}  // namespace tessaly::office
