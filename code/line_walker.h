#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "code/module_text.h"

namespace tessaly::code {

// A line of a module: its number and its text (without the line break) where it stands in the
// module's code.
struct WalkedLine {
  std::int32_t number = 1;
  std::string_view text;
};

// Where a line starts in a module's code, with its number.
struct LinePlace {
  std::int32_t number = 1;
  std::size_t start = 0;
};

// Walks a module's lines from places in its code, without the module's line index: for the few
// lines around bytes that a scan of the whole code found. Lines end as ModuleText's do, at CR LF,
// LF or a bare CR. Defined here, so that the lines stay in registers where they are walked.
class LineWalker {
 public:
  explicit LineWalker(const ModuleText& text)
      : code_(text.Code()), bareCr_(text.HasBareCr()), text_(text) {}

  // The line that holds the byte at offset, counted on from `from`, a line that starts at or
  // before it, with the count of LFs between the two.
  WalkedLine Holding(LinePlace from, std::size_t offset, std::size_t lfs) const {
    const std::size_t start = StartBefore(offset, from.start);
    const std::size_t breaks = lfs + (bareCr_ ? text_.CountBareCrs(from.start, start) : 0);
    return LineAt(from.number + static_cast<std::int32_t>(breaks), start);
  }
  // The line before one that is not the first.
  WalkedLine Before(const WalkedLine& line) const {
    const std::size_t end = EndBefore(line);
    const std::size_t start = StartBefore(end, 0);
    return WalkedLine{line.number - 1, code_.substr(start, end - start)};
  }
  // Where the line after one that is not the last starts, and that line.
  LinePlace StartAfter(const WalkedLine& line) const {
    std::size_t end = StartOf(line) + line.text.size();
    end += end + 1 < code_.size() && code_[end] == '\r' && code_[end + 1] == '\n' ? 2 : 1;
    return LinePlace{line.number + 1, end};
  }
  WalkedLine After(const WalkedLine& line) const {
    const LinePlace next = StartAfter(line);
    return LineAt(next.number, next.start);
  }
  // Whether the line before one that is not the first ends in a blank and "_", so that it goes
  // on in this one.
  bool BeforeContinues(const WalkedLine& line) const {
    // The last bytes of the line before, read backwards: blanks, then "_" with a blank or the
    // start of that line before it.
    std::size_t end = EndBefore(line);
    while (end > 0 && IsBlank(code_[end - 1])) {
      --end;
    }
    return end > 0 && code_[end - 1] == '_' &&
           (end == 1 || IsBlank(code_[end - 2]) || IsBreak(code_[end - 2]));
  }

 private:
  static bool IsBreak(char c) { return c == '\n' || c == '\r'; }
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

  std::size_t StartOf(const WalkedLine& line) const {
    return static_cast<std::size_t>(line.text.data() - code_.data());
  }
  // The line that starts at `start`.
  WalkedLine LineAt(std::int32_t number, std::size_t start) const {
    const char* const data = code_.data();
    const void* const lf = std::memchr(data + start, '\n', code_.size() - start);
    std::size_t end = lf == nullptr ? code_.size()
                                    : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
    if (bareCr_) {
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
  // Where the line before ends: the offset of its line break (CR LF, LF or a bare CR).
  std::size_t EndBefore(const WalkedLine& line) const {
    std::size_t end = StartOf(line) - 1;
    if (code_[end] == '\n' && end > 0 && code_[end - 1] == '\r') {
      --end;
    }
    return end;
  }
  // Where the line that holds the byte before `end` starts, at `floor` at the earliest.
  std::size_t StartBefore(std::size_t end, std::size_t floor) const {
    std::size_t start = end;
    while (start > floor && !IsBreak(code_[start - 1])) {
      --start;
    }
    return start;
  }

  std::string_view code_;
  bool bareCr_;
  const ModuleText& text_;
};

}  // namespace tessaly::code
