#include "host/files/project_file.h"

#include "code/utf8.h"
#include "host/files/text.h"
#include "host/ide.h"

namespace tessaly::host::files {

namespace {

std::string_view Unquoted(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

struct KeyKind {
  const char* key;
  ComponentKind kind;
};

constexpr KeyKind kComponentKeys[] = {
    {"Form", ComponentKind::Form},
    {"Module", ComponentKind::Module},
    {"Class", ComponentKind::Class},
    {"UserControl", ComponentKind::UserControl},
    {"PropertyPage", ComponentKind::PropertyPage},
    {"UserDocument", ComponentKind::UserDocument},
    {"Designer", ComponentKind::Designer},
    {"RelatedDoc", ComponentKind::RelatedDoc},
    {"ResFile32", ComponentKind::ResFile},
};

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  LineBreaks breaks(text);
  for (std::size_t begin = 0; begin < text.size();) {
    const LineEnd line = breaks.After(begin);
    lines.push_back(text.substr(begin, line.end - begin));
    begin = line.next;
  }
  return lines;
}

ProjectFile ParseProjectFile(std::string_view text) {
  ProjectFile project;
  bool sawType = false;
  const auto lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto lineNumber = static_cast<std::int32_t>(i + 1);
    const std::string_view line = Trim(lines[i]);
    if (!line.empty() && line.front() == '[') {
      break;  // the sections after the project's own keys belong to add-ins and tools
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (EqualsIgnoringCase(key, "Type")) {
      sawType = true;
      const std::string_view type = Unquoted(value);
      if (EqualsIgnoringCase(type, "Exe")) {
        project.type = kStandardExe;
      } else if (EqualsIgnoringCase(type, "OleExe")) {
        project.type = kActiveXExe;
      } else if (EqualsIgnoringCase(type, "OleDll")) {
        project.type = kActiveXDll;
      } else if (EqualsIgnoringCase(type, "Control")) {
        project.type = kActiveXControl;
      } else {
        project.problems.push_back(
            {lineNumber, "unknown project type '" + std::string(type) + "', taken as Exe"});
      }
      continue;
    }
    if (EqualsIgnoringCase(key, "Name")) {
      project.name = std::string(Unquoted(value));
      continue;
    }
    for (const KeyKind& entry : kComponentKeys) {
      if (!EqualsIgnoringCase(key, entry.key)) {
        continue;
      }
      std::string_view path = value;
      std::string_view name;
      if (entry.kind == ComponentKind::Module || entry.kind == ComponentKind::Class) {
        const std::size_t semicolon = value.find(';');
        if (semicolon != std::string_view::npos) {
          name = Trim(value.substr(0, semicolon));  // "Name; file"
          path = value.substr(semicolon + 1);
        }
      }
      path = Unquoted(path);
      if (path.empty()) {
        project.problems.push_back({lineNumber, "no file named after " + std::string(key) + "="});
      } else {
        project.components.push_back(
            {entry.kind, std::string(path), lineNumber, std::string(name)});
      }
      break;
    }
  }
  if (!sawType) {
    throw FormatError(0, "not a VB6 project file (it has no Type= line)");
  }
  return project;
}

std::vector<ProjectReference> ParseGroupFile(std::string_view text) {
  const auto lines = SplitLines(text);
  std::string_view first = lines.empty() ? std::string_view() : Trim(lines.front());
  code::TakeUtf8Mark(first);
  if (first.size() < 7 || !EqualsIgnoringCase(first.substr(0, 7), "VBGROUP")) {
    throw FormatError(1, "not a VB6 project group file (the first line is not VBGROUP)");
  }
  std::vector<ProjectReference> projects;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    if (EqualsIgnoringCase(key, "Project") || EqualsIgnoringCase(key, "StartupProject")) {
      const std::string_view path = Unquoted(line.substr(equals + 1));
      if (!path.empty()) {
        projects.push_back({std::string(path), static_cast<std::int32_t>(i + 1)});
      }
    }
  }
  return projects;
}

}  // namespace tessaly::host::files
