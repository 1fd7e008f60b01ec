#include "office/project_stream.h"

#include "office/ascii.h"

namespace tessaly::office {

namespace {

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::optional<ModuleKind> ProjectStream::KindOf(std::string_view moduleName) const {
  for (const ProjectStreamModule& module : modules) {
    if (module.name == moduleName) {
      return module.kind;
    }
  }
  for (const ProjectStreamModule& module : modules) {
    if (EqualsIgnoringAsciiCase(module.name, moduleName)) {
      return module.kind;
    }
  }
  return std::nullopt;
}

ProjectStream ParseProjectStream(std::string_view text) {
  ProjectStream result;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!line.empty() && line.front() == '[') {
      break;  // [Host Extender Info], [Workspace]: no module lines after these
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "Name") {
      result.name = std::string(Unquoted(value));
    } else if (key == "Module") {
      result.modules.push_back({std::string(value), ModuleKind::Standard});
    } else if (key == "Class") {
      result.modules.push_back({std::string(value), ModuleKind::Class});
    } else if (key == "BaseClass") {
      result.modules.push_back({std::string(value), ModuleKind::Form});
    } else if (key == "Document") {
      // Document=ThisWorkbook/&H00000000: the name, then the document's version.
      result.modules.push_back(
          {std::string(value.substr(0, value.find('/'))), ModuleKind::Document});
    }
  }
  return result;
}

}  // namespace tessaly::office
