#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "code/module_text.h"

namespace tessaly::code {

// The parts of a line of VB code that a search can tell apart.
enum class CodePart { Code, Comment, String };

// One line of VB code cut into its parts: string literals ("" inside one is a quote), comments
// from an apostrophe or a Rem at the start of a statement to the end of the line, and code.
struct LineParts {
  struct Span {
    std::size_t begin;  // byte offsets in the line, end excluded
    std::size_t end;
    CodePart part;
  };
  std::vector<Span> spans;        // in order, covering the whole line
  bool commentContinues = false;  // the line's comment ends with " _" and goes on to the next

  // The part at a byte offset; Code past the end.
  CodePart At(std::size_t byte) const;
};

// Cuts a line into its parts. `inComment`: the line before ended in a continued comment, so that
// this whole line is comment.
LineParts ReadLineParts(std::string_view line, bool inComment);

// The parts of a module's lines, read from the top as far as asked: a comment continued from
// the line before is known only by reading the lines before it. Asking for lines in order costs
// one pass over the module.
class ModuleLexer {
 public:
  explicit ModuleLexer(const ModuleText& text) : text_(text) {}

  // The part of line `line` (1-based) that the character with 1-based index `column` is in.
  CodePart PartAt(std::int32_t line, std::int32_t column);

 private:
  const ModuleText& text_;
  std::int32_t next_ = 1;   // the next line to read
  bool inComment_ = false;  // whether a comment continues onto line next_
  LineParts last_;          // the parts of line next_ - 1
};

}  // namespace tessaly::code
