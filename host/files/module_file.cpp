#include "host/files/module_file.h"

#include <optional>
#include <vector>

#include "code/line_breaks.h"
#include "code/run_finder.h"
#include "code/utf8.h"
#include "host/files/description_end.h"
#include "host/files/text.h"
#include "host/ide.h"

namespace tessaly::host::files {

namespace {

constexpr const char* kMSFormsDesigner = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

// Walks a text line by line; a line is given without its line break (CR LF, LF or CR).
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text), breaks_(text) { Read(); }

  bool AtEnd() const { return offset_ >= text_.size(); }
  std::string_view Line() const { return line_; }
  // Where the current line starts, and its 1-based number.
  std::size_t Offset() const { return offset_; }
  std::int32_t Number() const { return number_; }
  void Next() {
    offset_ = next_;
    ++number_;
    Read();
  }
  // Moves to the line that starts at offset, line `number` of the text.
  void MoveTo(std::size_t offset, std::int32_t number) {
    offset_ = offset;
    number_ = number;
    Read();
  }
  std::string_view Text() const { return text_; }

 private:
  void Read() {
    const LineEnd end = breaks_.After(offset_);
    line_ = text_.substr(offset_, end.end - offset_);
    next_ = end.next;
  }

  std::string_view text_;
  LineBreaks breaks_;
  std::string_view line_;
  std::size_t offset_ = 0;
  std::size_t next_ = 0;
  std::int32_t number_ = 1;
};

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
      {ComponentKind::Form, "VB.Form", kVBForm},
      {ComponentKind::Form, "VB.MDIForm", kVBMDIForm},
      {ComponentKind::UserControl, "VB.UserControl", kUserControl},
      {ComponentKind::PropertyPage, "VB.PropertyPage", kPropPage},
      {ComponentKind::UserDocument, "VB.UserDocument", kDocObject},
  };
  for (const Expected& e : kExpected) {
    if (e.kind == kind && EqualsIgnoringCase(className, e.className)) {
      return e.type;
    }
  }
  if (kind == ComponentKind::Designer && className.size() > 2 && className.front() == '{' &&
      className.back() == '}') {
    return EqualsIgnoringCase(className, kMSFormsDesigner) ? kMSForm : kActiveXDesigner;
  }
  throw FormatError(line, "not " + KindText(kind) + " (its description is of class '" +
                              std::string(className) + "')");
}

// Skips the form description from its top-level Begin line to the line after its End.
void SkipDescription(LineCursor& cursor) {
  const DescriptionEnd end = FindDescriptionEnd(cursor.Text(), cursor.Offset(), cursor.Number());
  cursor.MoveTo(end.next, cursor.Number() + static_cast<std::int32_t>(end.lineBreaks));
}

bool IsAttributeLine(std::string_view line) {
  return StartsWithIgnoringCase(TrimLeft(line), "Attribute ");
}

// Moves the cursor past the header of the file: the VERSION line and the description or class
// block. Sets the component type.
void SkipHeader(LineCursor& cursor, ComponentKind kind, std::int32_t& type) {
  if (kind == ComponentKind::Module) {
    type = kStdModule;
    // A module has no header: its attributes come first, after blank lines, or none at all.
    LineCursor first = cursor;
    while (!first.AtEnd() && Trim(first.Line()).empty()) {
      first.Next();
    }
    if (StartsWithIgnoringCase(TrimLeft(first.Line()), "VERSION ")) {
      throw FormatError(first.Number(), "not a standard module (it begins with a VERSION line)");
    }
    if (IsAttributeLine(first.Line())) {
      cursor = first;
    }
    return;
  }
  std::string_view first = cursor.Line();
  code::TakeUtf8Mark(first);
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
    type = kClassModule;
  } else if (isClass) {
    throw FormatError(1, "not " + KindText(kind) + " (it is a class module)");
  }
  for (cursor.Next(); !cursor.AtEnd(); cursor.Next()) {
    std::string_view rest = cursor.Line();
    const std::string_view word = TakeWord(rest);
    if (word.empty() || EqualsIgnoringCase(word, "Object")) {
      continue;  // the controls the form uses
    }
    if (!EqualsIgnoringCase(word, "Begin")) {
      break;
    }
    if (kind != ComponentKind::Class) {
      type = FormLikeType(kind, TakeWord(rest), cursor.Number());
    }
    SkipDescription(cursor);
    return;
  }
  throw FormatError(2, "not " + KindText(kind) + " (it has no Begin block after its VERSION line)");
}

// The value of Attribute VB_Name = "Name", if line is that attribute.
bool ReadVbName(std::string_view line, std::string& name) {
  std::string_view rest = line;
  TakeWord(rest);  // "Attribute"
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

bool ContinuesOnNextLine(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.back() == '_' &&
         (line.size() == 1 || line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t');
}

// The start of the next line from `from` on that may be an Attribute line: the word, in any
// letter case, after nothing but blanks on its line. npos when there is none.
std::size_t NextMayBeAttributeLine(std::string_view code, std::size_t from) {
  static const code::RunFinder finder("attribute", true);  // made once: a constant
  for (std::size_t found = finder.Find(code, from); found != std::string_view::npos;
       found = finder.Find(code, found + 1)) {
    std::size_t start = found;
    while (start > from && (code[start - 1] == ' ' || code[start - 1] == '\t')) {
      --start;
    }
    if (start == 0 || code[start - 1] == '\n' || code[start - 1] == '\r') {
      return start;
    }
  }
  return std::string_view::npos;
}

// Whether the line before the one that starts at `start` goes on in it (ends with " _").
bool PreviousLineContinues(std::string_view code, std::size_t start) {
  if (start == 0) {
    return false;
  }
  std::size_t end = start - 1;  // of the line before, at its line break
  if (code[end] == '\n' && end > 0 && code[end - 1] == '\r') {
    --end;
  }
  std::size_t begin = end;
  while (begin > 0 && code[begin - 1] != '\n' && code[begin - 1] != '\r') {
    --begin;
  }
  return ContinuesOnNextLine(code.substr(begin, end - begin));
}

// Appends whole lines of code to out, each ending in CR LF, and returns how many: at once when
// every line of them ends in CR LF already, as most do; the last line of the code may have no
// line break.
std::int32_t AppendLines(std::string_view lines, std::string& out) {
  if (lines.empty()) {
    return 0;
  }
  if (const std::optional<std::size_t> crLfs = code::CountCrLfs(lines)) {
    out.append(lines);
    const bool unbroken = lines.back() != '\n';
    if (unbroken) {
      out += "\r\n";
    }
    return static_cast<std::int32_t>(*crLfs) + (unbroken ? 1 : 0);
  }
  std::int32_t count = 0;
  for (LineCursor cursor(lines); !cursor.AtEnd(); cursor.Next()) {
    out.append(cursor.Line());
    out += "\r\n";
    ++count;
  }
  return count;
}

}  // namespace

std::string_view ReadModuleHeader(std::string_view text, ComponentKind kind, ModuleFile& module) {
  LineCursor cursor(text);
  module.name.clear();
  SkipHeader(cursor, kind, module.type);
  // The module's attributes: every Attribute line right after the header.
  bool named = false;
  for (; !cursor.AtEnd() && IsAttributeLine(cursor.Line()); cursor.Next()) {
    if (!named) {
      named = ReadVbName(cursor.Line(), module.name);
    }
  }
  // The IDE loads a module or a class without its VB_Name under the name its project file gives.
  const bool namedByProject = kind == ComponentKind::Module || kind == ComponentKind::Class;
  if (!namedByProject && (!named || module.name.empty())) {
    throw FormatError(cursor.Number(), "not " + KindText(kind) + " (it has no Attribute VB_Name)");
  }
  module.firstLine = cursor.Number();
  module.hiddenBefore.clear();
  return text.substr(cursor.Offset());
}

std::string_view HideMemberAttributes(std::string_view code, ModuleFile& module,
                                      std::string& scratch) {
  module.hiddenBefore.clear();
  std::size_t candidate = NextMayBeAttributeLine(code, 0);
  if (candidate == std::string_view::npos) {
    return code;
  }
  // Without the member attributes (Attribute X.VB_Description = ... after a header,
  // Attribute X.VB_VarHelpID = -1 after a WithEvents declaration), every line ending in CR LF:
  // the lines between them are written a run at a time.
  scratch.clear();
  scratch.reserve(code.size() + 2);
  const LineBreaks breaks(code);
  std::size_t written = 0;  // the start of the first line not yet written
  std::int32_t shown = 0;
  while (candidate != std::string_view::npos) {
    const LineEnd end = breaks.After(candidate);
    if (IsAttributeLine(code.substr(candidate, end.end - candidate)) &&
        !PreviousLineContinues(code, candidate)) {
      shown += AppendLines(code.substr(written, candidate - written), scratch);
      module.hiddenBefore.push_back(shown + 1);
      written = end.next;
    }
    candidate =
        end.next < code.size() ? NextMayBeAttributeLine(code, end.next) : std::string_view::npos;
  }
  AppendLines(code.substr(written), scratch);
  return scratch;
}

std::string_view ReadModuleCode(std::string_view text, ComponentKind kind, ModuleFile& module,
                                std::string& scratch) {
  return HideMemberAttributes(ReadModuleHeader(text, kind, module), module, scratch);
}

ModuleFile ReadModuleFile(std::string_view text, ComponentKind kind) {
  ModuleFile module;
  std::string scratch;
  module.code = std::string(ReadModuleCode(text, kind, module, scratch));
  return module;
}

}  // namespace tessaly::host::files
