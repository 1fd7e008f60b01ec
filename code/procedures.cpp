#include "code/procedures.h"

#include <optional>
#include <string_view>
#include <utility>

#include "code/line_walker.h"
#include "code/procedure_words.h"

namespace tessaly::code {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) {
    ++i;
  }
  return s.substr(i);
}

// Whether a word is the keyword, given in small letters, in any letter case. A small letter and
// its capital differ in the bit 0x20 only, and no other byte gives a letter with it set.
bool EqualsIgnoringCase(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (static_cast<char>(word[i] | 0x20) != keyword[i]) {
      return false;
    }
  }
  return true;
}

// The next word of a statement (a run of identifier characters after blanks); rest moves past it.
std::string_view NextWord(std::string_view& rest) {
  rest = TrimLeft(rest);
  std::size_t n = 0;
  while (n < rest.size() && IsNameByte(rest[n])) {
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
  return statement.size() >= 3 && EqualsIgnoringCase(statement.substr(0, 3), "rem") &&
         (statement.size() == 3 || !IsNameByte(statement[3]));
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
  std::string_view name;  // in the statement
  ProcKind kind = ProcKind::Proc;
};

// The procedure a statement declares, if it is a procedure header.
std::optional<Header> HeaderOf(std::string_view statement) {
  std::string_view rest = statement;
  std::string_view word = NextWord(rest);
  if (EqualsIgnoringCase(word, "public") || EqualsIgnoringCase(word, "private") ||
      EqualsIgnoringCase(word, "friend")) {
    word = NextWord(rest);
  }
  if (EqualsIgnoringCase(word, "static")) {
    word = NextWord(rest);
  }
  Header header;
  if (EqualsIgnoringCase(word, "property")) {
    const std::string_view which = NextWord(rest);
    if (EqualsIgnoringCase(which, "get")) {
      header.kind = ProcKind::Get;
    } else if (EqualsIgnoringCase(which, "let")) {
      header.kind = ProcKind::Let;
    } else if (EqualsIgnoringCase(which, "set")) {
      header.kind = ProcKind::Set;
    } else {
      return std::nullopt;
    }
  } else if (!EqualsIgnoringCase(word, "sub") && !EqualsIgnoringCase(word, "function")) {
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
  header.name = name;
  return header;
}

bool IsProcedureEnd(std::string_view statement) {
  std::string_view rest = statement;
  if (!EqualsIgnoringCase(NextWord(rest), "end")) {
    return false;
  }
  const std::string_view what = NextWord(rest);
  return EqualsIgnoringCase(what, "sub") || EqualsIgnoringCase(what, "function") ||
         EqualsIgnoringCase(what, "property");
}

// Whether a statement's first word is one that a procedure header or End line begins with.
bool MayOpenOrClose(std::string_view statement) {
  const char lead = statement.empty() ? '\0' : static_cast<char>(statement[0] | 0x20);
  if (lead != 'p' && lead != 'f' && lead != 's' && lead != 'e') {
    return false;
  }
  std::size_t n = 1;
  while (n < statement.size() && IsNameByte(statement[n])) {
    ++n;
  }
  const std::string_view word = statement.substr(0, n);
  switch (n) {
    case 3:
      return EqualsIgnoringCase(word, "sub") || EqualsIgnoringCase(word, "end");
    case 6:
      return EqualsIgnoringCase(word, "public") || EqualsIgnoringCase(word, "friend") ||
             EqualsIgnoringCase(word, "static");
    case 7:
      return EqualsIgnoringCase(word, "private");
    case 8:
      return EqualsIgnoringCase(word, "function") || EqualsIgnoringCase(word, "property");
    default:
      return false;
  }
}

// Reads a module's logical lines, in order, into its procedure spans. A logical line comes as
// its physical lines: a line that ends in " _" and the lines it goes on in.
class SpanReader {
 public:
  explicit SpanReader(std::int32_t count) : count_(count) {}

  // Reads the logical line whose first physical line is line `first`.
  void Read(std::int32_t first, const std::vector<std::string_view>& lines);
  // Reads a line that is one statement End Sub, End Function or End Property (IsPlainEnd): what
  // Read does with it, in short.
  void ReadPlainEnd(std::int32_t line) {
    if (inside_) {
      spans_.back().lastLine = line;
      inside_ = false;
    }
    if (spans_.empty()) {
      declarationsEnd_ = line;
    }
  }
  // Whether a procedure header was read.
  bool HeaderRead() const { return !spans_.empty(); }
  // Whether a procedure is open: the last header read has had no End yet.
  bool Inside() const { return inside_; }
  // The last line of the declarations section, for a reader given only some of the logical
  // lines above the first header.
  void SetDeclarationsEnd(std::int32_t line) { declarationsEnd_ = line; }
  std::vector<ProcedureSpan> Spans() &&;

 private:
  std::int32_t count_;
  // While reading, a span's firstLine is the line of its header.
  std::vector<ProcedureSpan> spans_;
  bool inside_ = false;
  // The last line of the declarations section: of its last logical line that is neither blank
  // nor a comment.
  std::int32_t declarationsEnd_ = 0;
  std::string joined_;
};

void SpanReader::Read(std::int32_t first, const std::vector<std::string_view>& lines) {
  const auto last = static_cast<std::int32_t>(first + lines.size() - 1);
  std::string_view statement = StatementOf(lines.front());
  if (IsCommentOrBlank(statement)) {
    return;  // a comment goes on in the lines it continues in, and stays one
  }
  // Most logical lines are one statement that can start neither a header nor an End line: they
  // are passed over without joining them.
  const bool candidate = MayOpenOrClose(statement);
  bool colon = HoldsColon(statement);
  for (std::size_t i = 1; i < lines.size() && !colon; ++i) {
    colon = HoldsColon(lines[i]);
  }
  if (!candidate && !colon) {
    if (spans_.empty()) {
      declarationsEnd_ = last;
    }
    return;
  }
  if (lines.size() > 1) {
    joined_.assign(statement);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      while (!joined_.empty() && IsBlank(joined_.back())) {
        joined_.pop_back();
      }
      joined_.pop_back();  // the "_"
      joined_ += ' ';
      joined_ += TrimLeft(lines[i]);
    }
    statement = joined_;
  }
  const bool headerBefore = !spans_.empty();
  const auto handle = [&](std::string_view one) {
    if (one.empty()) {
      return;
    }
    const char lead = static_cast<char>(one[0] | 0x20);
    if (inside_ && lead == 'e' && IsProcedureEnd(one)) {
      spans_.back().lastLine = last;
      inside_ = false;
      return;
    }
    if (lead != 'p' && lead != 'f' && lead != 's') {
      return;
    }
    auto header = HeaderOf(one);
    if (!header) {
      return;
    }
    if (inside_) {
      if (spans_.back().firstLine == first) {
        return;  // a second header on the line of one still open: the first one keeps it
      }
      spans_.back().lastLine = first - 1;  // a procedure without its End line ends here
    }
    spans_.push_back(ProcedureSpan{std::string(header->name), header->kind, first, count_});
    inside_ = true;
  };
  if (colon) {
    ForEachStatement(statement, handle);
  } else {
    handle(statement);
  }
  if (!headerBefore && spans_.empty()) {
    declarationsEnd_ = last;
  }
}

std::vector<ProcedureSpan> SpanReader::Spans() && {
  // Each procedure starts right after the one before, the first one right after the
  // declarations section. A procedure whose header stands on the End line of the one before
  // (End Sub: Sub B(): End Sub) has no line of its own: a line belongs to the first procedure on
  // it.
  std::size_t kept = 0;
  std::int32_t next = declarationsEnd_ + 1;
  for (ProcedureSpan& span : spans_) {
    span.firstLine = next;
    if (span.lastLine < span.firstLine) {
      continue;
    }
    next = span.lastLine + 1;
    if (&span != &spans_[kept]) {
      spans_[kept] = std::move(span);
    }
    ++kept;
  }
  spans_.resize(kept);
  if (!spans_.empty()) {
    spans_.back().lastLine = count_;
  }
  return std::move(spans_);
}

// Whether a logical line of one line is a single End Sub, End Function or End Property, given
// where in it the procedure word stands: blanks, End, blanks, the word, and no ":" after it that
// could start another statement. Most End lines are, and are read without taking the line
// apart.
bool IsPlainEnd(std::string_view line, std::size_t word) {
  std::size_t at = 0;
  while (at < word && IsBlank(line[at])) {
    ++at;
  }
  if (word < at + 4 || !EqualsIgnoringCase(line.substr(at, 3), "end")) {
    return false;
  }
  for (at += 3; at < word; ++at) {
    if (!IsBlank(line[at])) {
      return false;
    }
  }
  return line.find(':', word) == std::string_view::npos;
}

// The first line of the logical line that holds a line, at `floor` at the earliest (a line
// that starts a logical line).
WalkedLine LogicalStart(const LineWalker& lines, WalkedLine line, std::int32_t floor = 1) {
  while (line.number > floor && lines.BeforeContinues(line)) {
    line = lines.Before(line);
  }
  return line;
}

// The last line of the declarations section above the logical line that starts at `header`:
// the last line of the nearest logical line above it that is neither blank nor a comment, or 0.
std::int32_t DeclarationsEndAbove(const LineWalker& lines, WalkedLine header) {
  WalkedLine line = header;
  while (line.number > 1) {
    const std::int32_t end = line.number - 1;
    line = LogicalStart(lines, lines.Before(line));
    if (!IsCommentOrBlank(StatementOf(line.text))) {
      return end;
    }
  }
  return 0;
}

}  // namespace

std::vector<ProcedureSpan> ParseProcedures(const ModuleText& text) {
  return ParseProcedures(text, std::string_view::npos);
}

std::vector<ProcedureSpan> ParseProcedures(const ModuleText& text, std::size_t needed) {
  // Only the logical lines that hold Sub, Function or Property can open or close a procedure;
  // the others matter only above the first header, where the last code line among them ends the
  // declarations section. So the code is scanned for those words, only the logical lines that
  // hold them are read, and the declarations' end is looked for upwards from the first header.
  const std::int32_t count = text.CountOfLines();
  const std::string_view code = text.Code();
  const LineWalker lines(text);
  SpanReader reader(count);
  std::vector<std::string_view> logical;
  ProcedureWord word = FindProcedureWord(code, 0);
  if (word.offset == std::string_view::npos) {
    return {};
  }
  LinePlace next;  // the first line not read yet
  while (word.offset != std::string_view::npos) {
    WalkedLine line = LogicalStart(lines, lines.Holding(next, word.offset, word.lfs), next.number);
    const WalkedLine first = line;
    // Past the lines asked about, with a procedure open that holds the last of them: what
    // follows changes only the lines after them.
    if (reader.Inside() && static_cast<std::size_t>(first.text.data() - code.data()) > needed) {
      break;
    }
    logical.assign({line.text});
    while (line.number < count && ContinuesOnNextLine(line.text)) {
      line = lines.After(line);
      logical.push_back(line.text);
    }
    const bool headerBefore = reader.HeaderRead();
    if (logical.size() == 1 &&
        IsPlainEnd(line.text,
                   word.offset - static_cast<std::size_t>(line.text.data() - code.data()))) {
      reader.ReadPlainEnd(line.number);
    } else {
      reader.Read(first.number, logical);
    }
    if (!headerBefore && reader.HeaderRead()) {
      reader.SetDeclarationsEnd(DeclarationsEndAbove(lines, first));
    }
    if (line.number == count) {
      break;
    }
    next = lines.StartAfter(line);
    word = FindProcedureWord(code, next.start);
  }
  return std::move(reader).Spans();
}

std::vector<ProcedureSpan> ParseProceduresLineByLine(const ModuleText& text) {
  const std::int32_t count = text.CountOfLines();
  SpanReader reader(count);
  std::vector<std::string_view> logical;
  for (std::int32_t line = 1; line <= count; ++line) {
    const std::int32_t first = line;
    logical.assign({text.Line(line)});
    while (line < count && ContinuesOnNextLine(logical.back())) {
      logical.push_back(text.Line(++line));
    }
    reader.Read(first, logical);
  }
  return std::move(reader).Spans();
}

}  // namespace tessaly::code
