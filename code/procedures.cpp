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

// Whether a statement (without leading blanks) is a Rem comment.
bool StartsWithRem(std::string_view statement) {
  return statement.size() >= 3 && EqualsIgnoringCase(statement.substr(0, 3), "Rem") &&
         (statement.size() == 3 || !IsIdentifierByte(statement[3]));
}

// Whether a logical line whose first statement this is is blank or a comment ("'" or Rem).
bool IsCommentOrBlank(std::string_view statement) {
  const std::string_view s = TrimLeft(statement);
  return s.empty() || s[0] == '\'' || StartsWithRem(s);
}

// Calls visit with each statement of a logical line, in order and without leading blanks, up to
// a comment: statements are separated by ":" outside string literals (":=" names an argument),
// and a comment begins at "'" outside a string or at a statement Rem. A label ("Start:") comes
// out as a statement of its own.
template <typename Visit>
void ForEachStatement(std::string_view line, Visit visit) {
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const bool end = i == line.size();
    const char c = end ? ':' : line[i];
    if (c == '"') {
      quoted = !quoted;
    }
    if (quoted && !end) {
      continue;
    }
    if (c == '\'' || c == ':') {
      if (c == ':' && !end && i + 1 < line.size() && line[i + 1] == '=') {
        continue;
      }
      const std::string_view statement = TrimLeft(line.substr(start, i - start));
      if (StartsWithRem(statement)) {
        return;
      }
      visit(statement);
      if (c == '\'' || end) {
        return;
      }
      start = i + 1;
    }
  }
}

bool HoldsColon(std::string_view line) {
  return line.find(':') != std::string_view::npos;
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

}  // namespace

std::vector<ProcedureSpan> ParseProcedures(const ModuleText& text) {
  const std::int32_t count = text.CountOfLines();
  // While parsing, a span's firstLine is the line of its header.
  std::vector<ProcedureSpan> spans;
  bool inside = false;
  // The last line of the declarations section: of its last logical line that is neither blank
  // nor a comment.
  std::int32_t declarationsEnd = 0;
  std::string joined;
  for (std::int32_t line = 1; line <= count;) {
    // One logical line: this line and the lines it continues in (a comment continues too).
    const std::int32_t first = line;
    std::string_view statement = StatementOf(text.Line(line));
    const bool comment = IsCommentOrBlank(statement);
    // Most logical lines are one statement that can start neither a header nor an End line:
    // they are passed over without joining them.
    const bool candidate = !comment && MayOpenOrClose(statement);
    bool colon = !comment && HoldsColon(statement);
    while (line < count && ContinuesOnNextLine(text.Line(line))) {
      ++line;
      colon = colon || (!comment && HoldsColon(text.Line(line)));
    }
    const std::int32_t last = line;
    ++line;
    if (comment) {
      continue;
    }
    if (!candidate && !colon) {
      if (spans.empty()) {
        declarationsEnd = last;
      }
      continue;
    }
    if (last > first) {
      joined.assign(statement);
      for (std::int32_t next = first + 1; next <= last; ++next) {
        while (!joined.empty() && IsBlank(joined.back())) {
          joined.pop_back();
        }
        joined.pop_back();  // the "_"
        joined += ' ';
        joined += TrimLeft(text.Line(next));
      }
      statement = joined;
    }
    const bool headerBefore = !spans.empty();
    const auto handle = [&](std::string_view one) {
      if (one.empty()) {
        return;
      }
      const char lead = static_cast<char>(one[0] | 0x20);
      if (inside && lead == 'e' && IsProcedureEnd(one)) {
        spans.back().lastLine = last;
        inside = false;
        return;
      }
      if (lead != 'p' && lead != 'f' && lead != 's') {
        return;
      }
      auto header = HeaderOf(one);
      if (!header) {
        return;
      }
      if (inside) {
        if (spans.back().firstLine == first) {
          return;  // a second header on the line of one still open: the first one keeps it
        }
        spans.back().lastLine = first - 1;  // a procedure without its End line ends here
      }
      spans.push_back(ProcedureSpan{std::move(header->name), header->kind, first, count});
      inside = true;
    };
    if (colon) {
      ForEachStatement(statement, handle);
    } else {
      handle(statement);
    }
    if (!headerBefore && spans.empty()) {
      declarationsEnd = last;
    }
  }
  // Each procedure starts right after the one before, the first one right after the
  // declarations section. A procedure whose header stands on the End line of the one before
  // (End Sub: Sub B(): End Sub) has no line of its own: a line belongs to the first procedure on
  // it.
  std::size_t kept = 0;
  std::int32_t next = declarationsEnd + 1;
  for (ProcedureSpan& span : spans) {
    span.firstLine = next;
    if (span.lastLine < span.firstLine) {
      continue;
    }
    next = span.lastLine + 1;
    if (&span != &spans[kept]) {
      spans[kept] = std::move(span);
    }
    ++kept;
  }
  spans.resize(kept);
  if (!spans.empty()) {
    spans.back().lastLine = count;
  }
  return spans;
}

}  // namespace tessaly::code
