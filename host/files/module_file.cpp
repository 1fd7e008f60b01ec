#include "host/files/module_file.h"

#include <bit>
#include <vector>

#include "code/line_breaks.h"
#include "code/run_finder.h"
#include "code/utf8.h"
#include "host/files/text.h"
#include "host/ide.h"

namespace tessaly::host::files {

namespace {

constexpr const char* kMSFormsDesigner = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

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

// Whether the rest of a line after its first word is empty or a comment: a description's End
// and EndProperty stand alone on their lines, unlike "End Sub" and the like in code.
bool NothingFollows(std::string_view rest) {
  rest = TrimLeft(rest);
  return rest.empty() || rest.front() == '\'';
}

// The first byte at or after `from` (with a byte before it) that is a B, an E or an A in either
// case and stands after a blank, a tab or a line break: where a word that may be Begin, End or
// Attribute begins. Looked for sixteen bytes at a time.
std::size_t NextWordOfInterest(std::string_view text, std::size_t from) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const auto isLead = [](unsigned char c) {
    const auto small = static_cast<unsigned char>(c | 0x20);
    return small == 'b' || small == 'e' || small == 'a';
  };
  const auto isGap = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  };
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i small = _mm_set1_epi8(0x20);
  const auto is = [](__m128i block, char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
    const __m128i folded = _mm_or_si128(here, small);
    const __m128i lead =
        _mm_or_si128(_mm_or_si128(is(folded, 'b'), is(folded, 'e')), is(folded, 'a'));
    const __m128i gap = _mm_or_si128(_mm_or_si128(is(before, ' '), is(before, '\t')),
                                     _mm_or_si128(is(before, '\n'), is(before, '\r')));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(lead, gap)));
    if (found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
#endif
  for (; at < text.size(); ++at) {
    if (isLead(bytes[at]) && isGap(bytes[at - 1])) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Whether the word at `at` may be Begin, BeginProperty, End, EndProperty or Attribute: it begins
// with "beg", "end" or "att" in either case.
bool MayBeginKeyword(std::string_view text, std::size_t at) {
  if (text.size() - at < 3) {
    return false;
  }
  const auto lower = [&](std::size_t i) { return static_cast<char>(text[at + i] | 0x20); };
  const char a = lower(0);
  const char b = lower(1);
  const char c = lower(2);
  return (a == 'b' && b == 'e' && c == 'g') || (a == 'e' && b == 'n' && c == 'd') ||
         (a == 'a' && b == 't' && c == 't');
}

// Skips the form description from its top-level Begin line to the line after its End. A module
// Attribute line inside it means an End is missing: the description never holds one.
//
// Only lines whose first word is Begin, BeginProperty, End, EndProperty or Attribute matter, and
// most lines are properties: so only the words that begin with a B, an E or an A after a blank
// or a line break are looked at, of those the ones that go on as one of these words does, and
// of those the first words of their lines.
void SkipDescription(LineCursor& cursor) {
  const std::int32_t begin = cursor.Number();
  const std::string_view text = cursor.Text();
  const std::size_t top = cursor.Offset();  // after the VERSION line: a line break before it
  const LineBreaks breaks(text);
  int depth = 0;
  for (std::size_t at = top; at < text.size();) {
    const std::size_t word = NextWordOfInterest(text, at);
    if (word == std::string_view::npos) {
      break;
    }
    at = word + 1;
    if (!MayBeginKeyword(text, word)) {
      continue;  // BackColor, Enabled, Appearance...: the most common words, told at once
    }
    std::size_t start = word;
    while (start > top && (text[start - 1] == ' ' || text[start - 1] == '\t')) {
      --start;
    }
    if (start > top && text[start - 1] != '\n' && text[start - 1] != '\r') {
      continue;  // not the first word of its line
    }
    const LineEnd end = breaks.After(word);
    at = end.next;
    std::string_view rest = text.substr(word, end.end - word);
    const std::string_view first = NextWord(rest);
    if (EqualsIgnoringCase(first, "Begin") || EqualsIgnoringCase(first, "BeginProperty")) {
      ++depth;
    } else if ((EqualsIgnoringCase(first, "End") || EqualsIgnoringCase(first, "EndProperty")) &&
               NothingFollows(rest)) {
      if (--depth == 0) {
        const auto lines =
            static_cast<std::int32_t>(code::CountLineBreaks(text.substr(top, end.next - top)));
        cursor.MoveTo(end.next, begin + lines);
        return;
      }
    } else if (EqualsIgnoringCase(first, "Attribute")) {
      break;
    }
  }
  throw FormatError(begin, "a Begin without End");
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
    const std::string_view word = NextWord(rest);
    if (word.empty() || EqualsIgnoringCase(word, "Object")) {
      continue;  // the controls the form uses
    }
    if (!EqualsIgnoringCase(word, "Begin")) {
      break;
    }
    if (kind != ComponentKind::Class) {
      type = FormLikeType(kind, NextWord(rest), cursor.Number());
    }
    SkipDescription(cursor);
    return;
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

bool ContinuesOnNextLine(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.back() == '_' &&
         (line.size() == 1 || line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t');
}

// Whether any line of code may be an Attribute line: a quick look for the word at a line start
// before the code is walked line by line.
bool MayHoldAttributeLines(std::string_view code) {
  static const code::RunFinder finder("attribute", true);  // made once: a constant
  for (std::size_t found = finder.Find(code, 0); found != std::string_view::npos;
       found = finder.Find(code, found + 1)) {
    std::size_t start = found;
    while (start > 0 && (code[start - 1] == ' ' || code[start - 1] == '\t')) {
      --start;
    }
    if (start == 0 || code[start - 1] == '\n' || code[start - 1] == '\r') {
      return true;
    }
  }
  return false;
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
  if (!MayHoldAttributeLines(code)) {
    return code;
  }
  // Without the member attributes (Attribute X.VB_Description = ... after a header,
  // Attribute X.VB_VarHelpID = -1 after a WithEvents declaration).
  scratch.clear();
  scratch.reserve(code.size());
  bool continued = false;
  std::int32_t shown = 0;
  for (LineCursor cursor(code); !cursor.AtEnd(); cursor.Next()) {
    const std::string_view current = cursor.Line();
    const bool hidden = !continued && IsAttributeLine(current);
    continued = ContinuesOnNextLine(current);
    if (hidden) {
      module.hiddenBefore.push_back(shown + 1);
    } else {
      scratch.append(current);
      scratch += "\r\n";
      ++shown;
    }
  }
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
