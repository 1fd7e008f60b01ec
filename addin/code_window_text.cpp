/*
 * Turns a code pane's selection into search text. SearchTextOf reads the selection and its first
 * line from the host, converts the character columns to byte offsets, and either cuts out the
 * selected part or lets WordAt find the word at the caret.
 */
#include "addin/code_window_text.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "code/utf8.h"

namespace tessaly::addin {

namespace {

// Letters and digits of ASCII, "_", and the bytes of every character beyond ASCII.
bool IsWordByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' ||
         b >= 0x80;
}

// Columns count from 1, so column 1 is byte 0. Lower columns count as 1, which keeps the unsigned
// cast from wrapping.
std::size_t ByteOf(std::string_view line, std::int32_t column) {
  return code::ByteOffsetOfChar(line, static_cast<std::size_t>(std::max(column, 1) - 1));
}

// Grows from at in both directions; at may equal line.size(), but not exceed it.
std::string WordAt(std::string_view line, std::size_t at) {
  std::size_t begin = at;
  while (begin > 0 && IsWordByte(line[begin - 1])) {
    --begin;
  }
  std::size_t end = at;
  while (end < line.size() && IsWordByte(line[end])) {
    ++end;
  }
  return std::string(line.substr(begin, end - begin));
}

}  // namespace

std::string SearchTextOf(host::CodePane& pane) {
  const host::FindRange selection = pane.GetSelection();
  // Held here: the module may be a wrapper of the IDE's object that lives only as long.
  const std::shared_ptr<host::CodeModule> held = pane.CodeModule();
  host::CodeModule& module = host::Required(held);
  const std::int32_t count = module.CountOfLines();
  if (selection.startLine < 1 || selection.startLine > count) {
    return {};
  }
  const std::string line = module.Lines(selection.startLine, 1);
  const std::size_t start = ByteOf(line, selection.startColumn);
  // A reversed range on one line counts as a caret, so end - start below cannot wrap.
  const bool empty =
      selection.endLine == selection.startLine && selection.endColumn <= selection.startColumn;
  if (empty) {
    return WordAt(line, start);
  }
  // The end column of a longer selection belongs to another line and is ignored.
  const std::size_t end =
      selection.endLine == selection.startLine ? ByteOf(line, selection.endColumn) : line.size();
  return line.substr(start, end - start);
}

}  // namespace tessaly::addin
