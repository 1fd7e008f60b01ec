#include "host/files/module_file.h"

#include <vector>

namespace tessaly::host::files {

namespace {

constexpr const char* kMSFormsDesigner = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(s[i]) != Lower(prefix[i])) {
      return false;
    }
  }
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

// The first blank-separated word of s, and s moved past it.
std::string_view NextWord(std::string_view& s) {
  s = TrimLeft(s);
  std::size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '\t') {
    ++n;
  }
  const std::string_view word = s.substr(0, n);
  s.remove_prefix(n);
  return word;
}

// Lines of a text with the byte offset where each starts; the last entry is the text's size.
struct LineIndex {
  std::vector<std::string_view> lines;
  std::vector<std::size_t> starts;
};

LineIndex IndexLines(std::string_view text) {
  LineIndex index;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    index.lines.push_back(line);
    index.starts.push_back(begin);
    begin = next;
  }
  index.starts.push_back(text.size());
  return index;
}

std::string KindText(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::Form:
      return "a form";
    case ComponentKind::Module:
      return "a standard module";
    case ComponentKind::Class:
      return "a class module";
    case ComponentKind::UserControl:
      return "a user control";
    case ComponentKind::PropertyPage:
      return "a property page";
    case ComponentKind::UserDocument:
      return "a user document";
    case ComponentKind::Designer:
      return "a designer";
    case ComponentKind::RelatedDoc:
      return "a related document";
    case ComponentKind::ResFile:
      return "a resource file";
  }
  return "a component";
}

// The component type of a form-like file from the class of its top-level Begin line.
std::int32_t FormLikeType(ComponentKind kind, std::string_view className, std::int32_t line) {
  struct Expected {
    ComponentKind kind;
    const char* className;
    std::int32_t type;
  };
  static constexpr Expected kExpected[] = {
      {ComponentKind::Form, "VB.Form", 5},
      {ComponentKind::Form, "VB.MDIForm", 6},
      {ComponentKind::UserControl, "VB.UserControl", 8},
      {ComponentKind::PropertyPage, "VB.PropertyPage", 7},
      {ComponentKind::UserDocument, "VB.UserDocument", 9},
  };
  for (const Expected& e : kExpected) {
    if (e.kind == kind && EqualsIgnoringCase(className, e.className)) {
      return e.type;
    }
  }
  if (kind == ComponentKind::Designer && className.size() > 2 && className.front() == '{' &&
      className.back() == '}') {
    return EqualsIgnoringCase(className, kMSFormsDesigner) ? 3 : 11;
  }
  throw FormatError(line, "not " + KindText(kind) + " (its description is of class '" +
                              std::string(className) + "')");
}

// Skips the form description from its top-level Begin line; returns the line after its End.
std::size_t SkipDescription(const LineIndex& index, std::size_t begin) {
  int depth = 0;
  for (std::size_t i = begin; i < index.lines.size(); ++i) {
    std::string_view rest = index.lines[i];
    const std::string_view word = NextWord(rest);
    if (EqualsIgnoringCase(word, "Begin") || EqualsIgnoringCase(word, "BeginProperty")) {
      ++depth;
    } else if (EqualsIgnoringCase(word, "End") || EqualsIgnoringCase(word, "EndProperty")) {
      if (--depth == 0) {
        return i + 1;
      }
    }
  }
  throw FormatError(static_cast<std::int32_t>(begin + 1),
                    "the description that begins here has no End");
}

// The line after the header of the file: after the description or class block.
std::size_t SkipHeader(const LineIndex& index, ComponentKind kind, std::int32_t& type) {
  const auto& lines = index.lines;
  if (kind == ComponentKind::Module) {
    type = 1;
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty()) {
      ++i;
    }
    if (i == lines.size() || !StartsWithIgnoringCase(TrimLeft(lines[i]), "Attribute ")) {
      throw FormatError(static_cast<std::int32_t>(std::min(i, lines.size()) + 1),
                        "not a standard module (it does not begin with Attribute VB_Name)");
    }
    return i;
  }
  std::string_view first = lines.empty() ? std::string_view() : lines.front();
  if (StartsWithIgnoringCase(first, "\xEF\xBB\xBF")) {
    first.remove_prefix(3);
  }
  if (!StartsWithIgnoringCase(TrimLeft(first), "VERSION ")) {
    throw FormatError(1, "not " + KindText(kind) + " (it does not begin with a VERSION line)");
  }
  const std::string_view version = Trim(first);
  const bool isClass =
      version.size() >= 5 && EqualsIgnoringCase(version.substr(version.size() - 5), "CLASS");
  if (kind == ComponentKind::Class) {
    if (!isClass) {
      throw FormatError(1, "not a class module (its VERSION line is not VERSION 1.0 CLASS)");
    }
    type = 2;
  } else if (isClass) {
    throw FormatError(1, "not " + KindText(kind) + " (it is a class module)");
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    const std::string_view word = NextWord(rest);
    if (word.empty() || EqualsIgnoringCase(word, "Object")) {
      continue;  // the controls the form uses
    }
    if (!EqualsIgnoringCase(word, "Begin")) {
      break;
    }
    if (kind != ComponentKind::Class) {
      type = FormLikeType(kind, NextWord(rest), static_cast<std::int32_t>(i + 1));
    }
    return SkipDescription(index, i);
  }
  throw FormatError(2, "not " + KindText(kind) + " (it has no Begin block after its VERSION line)");
}

// The value of Attribute VB_Name = "Name", if line is that attribute.
bool ReadVbName(std::string_view line, std::string& name) {
  std::string_view rest = line;
  NextWord(rest);  // "Attribute"
  rest = TrimLeft(rest);
  if (!StartsWithIgnoringCase(rest, "VB_Name")) {
    return false;
  }
  rest.remove_prefix(7);
  rest = TrimLeft(rest);
  if (rest.empty() || rest.front() != '=') {
    return false;
  }
  rest = Trim(rest.substr(1));
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
    rest = rest.substr(1, rest.size() - 2);
  }
  name = std::string(rest);
  return true;
}

bool IsAttributeLine(std::string_view line) {
  return StartsWithIgnoringCase(TrimLeft(line), "Attribute ");
}

bool ContinuesOnNextLine(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.back() == '_' &&
         (line.size() == 1 || line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t');
}

}  // namespace

ModuleFile ReadModuleFile(std::string_view text, ComponentKind kind) {
  const LineIndex index = IndexLines(text);
  ModuleFile module;
  std::size_t line = SkipHeader(index, kind, module.type);
  // The module's attributes: every Attribute line right after the header.
  bool named = false;
  while (line < index.lines.size() && IsAttributeLine(index.lines[line])) {
    if (!named) {
      named = ReadVbName(index.lines[line], module.name);
    }
    ++line;
  }
  if (!named || module.name.empty()) {
    throw FormatError(static_cast<std::int32_t>(line + 1),
                      "not " + KindText(kind) + " (it has no Attribute VB_Name)");
  }
  // The code, without the member attributes (Attribute X.VB_Description = ... after a header,
  // Attribute X.VB_VarHelpID = -1 after a WithEvents declaration).
  bool hasMemberAttributes = false;
  bool continued = false;
  for (std::size_t i = line; i < index.lines.size() && !hasMemberAttributes; ++i) {
    hasMemberAttributes = !continued && IsAttributeLine(index.lines[i]);
    continued = ContinuesOnNextLine(index.lines[i]);
  }
  if (!hasMemberAttributes) {
    module.code = std::string(text.substr(index.starts[line]));
    return module;
  }
  continued = false;
  module.code.reserve(text.size() - index.starts[line]);
  for (std::size_t i = line; i < index.lines.size(); ++i) {
    const std::string_view current = index.lines[i];
    const bool hidden = !continued && IsAttributeLine(current);
    continued = ContinuesOnNextLine(current);
    if (!hidden) {
      module.code.append(current);
      module.code += "\r\n";
    }
  }
  return module;
}

}  // namespace tessaly::host::files
