#include "code/vb_lexer.h"

#include "code/utf8.h"

namespace tessaly::code {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whether the line ends with a line-continuation: a blank, then "_", then blanks at most.
bool EndsWithContinuation(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) {
    --end;
  }
  return end >= 2 && line[end - 1] == '_' && IsBlank(line[end - 2]);
}

// Whether a Rem comment starts at `at`: the word Rem in any case, followed by a blank or the end.
bool IsRemAt(std::string_view line, std::size_t at) {
  if (at + 3 > line.size()) {
    return false;
  }
  const std::string_view word = line.substr(at, 3);
  const bool rem = (word[0] | 0x20) == 'r' && (word[1] | 0x20) == 'e' && (word[2] | 0x20) == 'm';
  return rem && (at + 3 == line.size() || IsBlank(line[at + 3]));
}

// The end of the string literal whose opening quote is at `at`: past its closing quote, or the
// end of the line when it has none.
std::size_t StringEnd(std::string_view line, std::size_t at) {
  for (std::size_t i = at + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        ++i;  // "" stands for one quote
      } else {
        return i + 1;
      }
    }
  }
  return line.size();
}

}  // namespace

CodePart LineParts::At(std::size_t byte) const {
  for (const Span& span : spans) {
    if (byte >= span.begin && byte < span.end) {
      return span.part;
    }
  }
  return CodePart::Code;
}

LineParts ReadLineParts(std::string_view line, bool inComment) {
  LineParts parts;
  auto add = [&parts](std::size_t begin, std::size_t end, CodePart part) {
    if (begin < end) {
      parts.spans.push_back({begin, end, part});
    }
  };
  if (inComment) {
    add(0, line.size(), CodePart::Comment);
    parts.commentContinues = EndsWithContinuation(line);
    return parts;
  }
  std::size_t codeStart = 0;
  bool statementStart = true;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '"') {
      const std::size_t end = StringEnd(line, i);
      add(codeStart, i, CodePart::Code);
      add(i, end, CodePart::String);
      codeStart = i = end;
      statementStart = false;
    } else if (c == '\'' || (statementStart && IsRemAt(line, i))) {
      add(codeStart, i, CodePart::Code);
      add(i, line.size(), CodePart::Comment);
      parts.commentContinues = EndsWithContinuation(line);
      return parts;
    } else {
      if (c == ':') {
        statementStart = true;
      } else if (!IsBlank(c)) {
        statementStart = false;
      }
      ++i;
    }
  }
  add(codeStart, line.size(), CodePart::Code);
  return parts;
}

CodePart ModuleLexer::PartAt(std::int32_t line, std::int32_t column) {
  if (line < next_ - 1 || next_ == 1) {
    next_ = 1;
    inComment_ = false;
  }
  // The lines before only tell whether a comment goes on: only one that ends in " _" can.
  for (; next_ < line; ++next_) {
    const std::string_view text = text_.Line(next_);
    inComment_ =
        EndsWithContinuation(text) && (inComment_ || ReadLineParts(text, false).commentContinues);
  }
  if (next_ == line) {
    last_ = ReadLineParts(text_.Line(next_), inComment_);
    inComment_ = last_.commentContinues;
    ++next_;
  }
  const std::string_view text = text_.Line(line);
  return last_.At(ByteOffsetOfChar(text, static_cast<std::size_t>(column - 1)));
}

}  // namespace tessaly::code
