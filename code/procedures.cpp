#include "code/procedures.h"

#include <optional>
#include <string_view>

namespace tessaly::code {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsIdentifierByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
         b >= 0x80;
}

std::string_view TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) {
    ++i;
  }
  return s.substr(i);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') {
      x = static_cast<char>(x + 0x20);
    }
    if (y >= 'A' && y <= 'Z') {
      y = static_cast<char>(y + 0x20);
    }
    if (x != y) {
      return false;
    }
  }
  return true;
}

// The next word of a statement (a run of identifier characters after blanks); rest moves past it.
std::string_view NextWord(std::string_view& rest) {
  rest = TrimLeft(rest);
  std::size_t n = 0;
  while (n < rest.size() && IsIdentifierByte(rest[n])) {
    ++n;
  }
  const std::string_view word = rest.substr(0, n);
  rest.remove_prefix(n);
  return word;
}

// A line that goes on in the next one ends in a blank and "_".
bool ContinuesOnNextLine(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) {
    --end;
  }
  return end > 0 && line[end - 1] == '_' && (end == 1 || IsBlank(line[end - 2]));
}

// The statement text of a line without the leading blanks and a line number or label.
std::string_view StatementOf(std::string_view line) {
  std::string_view rest = TrimLeft(line);
  std::size_t n = 0;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') {
    ++n;
  }
  if (n > 0 && (n == rest.size() || IsBlank(rest[n]))) {
    rest = TrimLeft(rest.substr(n));
  }
  return rest;
}

bool IsCommentOrBlank(std::string_view line) {
  const std::string_view s = TrimLeft(line);
  if (s.empty() || s[0] == '\'') {
    return true;
  }
  std::string_view rest = s;
  return EqualsIgnoringCase(NextWord(rest), "Rem");
}

struct Header {
  std::string name;
  ProcKind kind = ProcKind::Proc;
};

// The procedure a statement declares, if it is a procedure header.
std::optional<Header> HeaderOf(std::string_view statement) {
  std::string_view rest = statement;
  std::string_view word = NextWord(rest);
  if (EqualsIgnoringCase(word, "Public") || EqualsIgnoringCase(word, "Private") ||
      EqualsIgnoringCase(word, "Friend")) {
    word = NextWord(rest);
  }
  if (EqualsIgnoringCase(word, "Static")) {
    word = NextWord(rest);
  }
  Header header;
  if (EqualsIgnoringCase(word, "Property")) {
    const std::string_view which = NextWord(rest);
    if (EqualsIgnoringCase(which, "Get")) {
      header.kind = ProcKind::Get;
    } else if (EqualsIgnoringCase(which, "Let")) {
      header.kind = ProcKind::Let;
    } else if (EqualsIgnoringCase(which, "Set")) {
      header.kind = ProcKind::Set;
    } else {
      return std::nullopt;
    }
  } else if (!EqualsIgnoringCase(word, "Sub") && !EqualsIgnoringCase(word, "Function")) {
    return std::nullopt;
  }
  // The word must be a whole keyword, not the start of a longer name such as "Sub_Total".
  if (!rest.empty() && !IsBlank(rest[0])) {
    return std::nullopt;
  }
  std::string_view name = NextWord(rest);
  if (name.empty()) {
    return std::nullopt;
  }
  if (!rest.empty() && std::string_view("$%&!#@").find(rest[0]) != std::string_view::npos) {
    rest.remove_prefix(1);  // a type character ends the name and is no part of it
  }
  header.name = std::string(name);
  return header;
}

bool IsProcedureEnd(std::string_view statement) {
  std::string_view rest = statement;
  if (!EqualsIgnoringCase(NextWord(rest), "End")) {
    return false;
  }
  const std::string_view what = NextWord(rest);
  return EqualsIgnoringCase(what, "Sub") || EqualsIgnoringCase(what, "Function") ||
         EqualsIgnoringCase(what, "Property");
}

// Whether a statement's first word is one that a procedure header or End line begins with.
bool MayOpenOrClose(std::string_view statement) {
  const char lead = statement.empty() ? '\0' : static_cast<char>(statement[0] | 0x20);
  if (lead != 'p' && lead != 'f' && lead != 's' && lead != 'e') {
    return false;
  }
  std::size_t n = 1;
  while (n < statement.size() && IsIdentifierByte(statement[n])) {
    ++n;
  }
  const std::string_view word = statement.substr(0, n);
  switch (n) {
    case 3:
      return EqualsIgnoringCase(word, "Sub") || EqualsIgnoringCase(word, "End");
    case 6:
      return EqualsIgnoringCase(word, "Public") || EqualsIgnoringCase(word, "Friend") ||
             EqualsIgnoringCase(word, "Static");
    case 7:
      return EqualsIgnoringCase(word, "Private");
    case 8:
      return EqualsIgnoringCase(word, "Function") || EqualsIgnoringCase(word, "Property");
    default:
      return false;
  }
}

// Headers only need their first few words: a logical line is joined up to this length.
constexpr std::size_t kHeaderPrefix = 256;

}  // namespace

std::vector<ProcedureSpan> ParseProcedures(const ModuleText& text) {
  const std::int32_t count = text.CountOfLines();
  std::vector<ProcedureSpan> spans;
  bool inside = false;
  std::string joined;
  for (std::int32_t line = 1; line <= count;) {
    // One logical line: this line and the lines it continues in.
    const std::int32_t first = line;
    std::string_view statement = StatementOf(text.Line(line));
    // Most statements cannot start a header or an End line: pass them over with their
    // continuation lines, without joining them.
    if (!MayOpenOrClose(statement)) {
      while (line < count && ContinuesOnNextLine(text.Line(line))) {
        ++line;
      }
      ++line;
      continue;
    }
    while (line < count && ContinuesOnNextLine(text.Line(line))) {
      if (line == first) {
        joined.assign(statement);
      }
      if (joined.size() < kHeaderPrefix) {
        while (!joined.empty() && IsBlank(joined.back())) {
          joined.pop_back();
        }
        joined.pop_back();  // the "_"
        joined += ' ';
        joined += TrimLeft(text.Line(line + 1));
      }
      ++line;
    }
    if (line > first) {
      statement = joined;
    }
    const std::int32_t last = line;
    ++line;

    if (statement.empty()) {
      continue;
    }
    const char lead = static_cast<char>(statement[0] | 0x20);
    if (inside && lead == 'e' && IsProcedureEnd(statement)) {
      spans.back().lastLine = last;
      inside = false;
      continue;
    }
    if (lead != 'p' && lead != 'f' && lead != 's') {
      continue;
    }
    auto header = HeaderOf(statement);
    if (!header) {
      continue;
    }
    if (inside) {
      spans.back().lastLine = first - 1;  // a procedure without its End line ends here
    }
    spans.push_back(ProcedureSpan{std::move(header->name), header->kind, first, count});
    inside = true;
  }
  if (spans.empty()) {
    return spans;
  }
  // The first procedure takes the blank and comment lines right above its header.
  std::int32_t start = spans.front().firstLine;
  while (start > 1 && IsCommentOrBlank(text.Line(start - 1)) &&
         !(start > 2 && ContinuesOnNextLine(text.Line(start - 2)))) {
    --start;
  }
  spans.front().firstLine = start;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    spans[i].firstLine = spans[i - 1].lastLine + 1;
  }
  spans.back().lastLine = count;
  return spans;
}

}  // namespace tessaly::code
