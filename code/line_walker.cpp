#include "code/line_walker.h"

#include <cstring>

namespace tessaly::code {

namespace {

bool IsBreak(char c) {
  return c == '\n' || c == '\r';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

WalkedLine LineWalker::LineAt(std::int32_t number, std::size_t start) const {
  const char* const data = code_.data();
  const void* const lf = std::memchr(data + start, '\n', code_.size() - start);
  std::size_t end =
      lf == nullptr ? code_.size() : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
  if (text_.HasBareCr()) {
    // A CR ends the line too, alone or before the LF.
    const void* const cr = std::memchr(data + start, '\r', end - start);
    if (cr != nullptr) {
      end = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    }
  } else if (end > start && code_[end - 1] == '\r') {
    --end;  // of a CR LF
  }
  return WalkedLine{number, code_.substr(start, end - start)};
}

std::size_t LineWalker::StartBefore(std::size_t end, std::size_t floor) const {
  std::size_t start = end;
  while (start > floor && !IsBreak(code_[start - 1])) {
    --start;
  }
  return start;
}

std::size_t LineWalker::EndBefore(const WalkedLine& line) const {
  // Back over the line break that ends the line before: CR LF, LF or a bare CR.
  std::size_t end = StartOf(line) - 1;
  if (code_[end] == '\n' && end > 0 && code_[end - 1] == '\r') {
    --end;
  }
  return end;
}

WalkedLine LineWalker::Holding(const WalkedLine& from, std::size_t offset, std::size_t lfs) const {
  const std::size_t start = StartBefore(offset, StartOf(from));
  const std::size_t breaks = lfs + text_.CountBareCrs(StartOf(from), start);
  return LineAt(from.number + static_cast<std::int32_t>(breaks), start);
}

WalkedLine LineWalker::Before(const WalkedLine& line) const {
  const std::size_t end = EndBefore(line);
  const std::size_t start = StartBefore(end, 0);
  return WalkedLine{line.number - 1, code_.substr(start, end - start)};
}

WalkedLine LineWalker::After(const WalkedLine& line) const {
  std::size_t end = StartOf(line) + line.text.size();
  end += end + 1 < code_.size() && code_[end] == '\r' && code_[end + 1] == '\n' ? 2 : 1;
  return LineAt(line.number + 1, end);
}

bool LineWalker::BeforeContinues(const WalkedLine& line) const {
  // The last bytes of the line before, read backwards: blanks, then "_" with a blank or the
  // start of that line before it.
  std::size_t end = EndBefore(line);
  while (end > 0 && IsBlank(code_[end - 1])) {
    --end;
  }
  return end > 0 && code_[end - 1] == '_' &&
         (end == 1 || IsBlank(code_[end - 2]) || IsBreak(code_[end - 2]));
}

}  // namespace tessaly::code
