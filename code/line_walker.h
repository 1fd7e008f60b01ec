#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "code/module_text.h"

namespace tessaly::code {

// A line of a module: its number and its text (without the line break) where it stands in the
// module's code.
struct WalkedLine {
  std::int32_t number = 1;
  std::string_view text;
};

// Walks a module's lines from places in its code, without the module's line index: for the few
// lines around bytes that a scan of the whole code found. Lines end as ModuleText's do, at CR LF,
// LF or a bare CR.
class LineWalker {
 public:
  explicit LineWalker(const ModuleText& text) : text_(text), code_(text.Code()) {}

  // The first line.
  WalkedLine First() const { return LineAt(1, 0); }
  // The line that holds the byte at offset, counted on from `from`, a line that starts at or
  // before it, with the count of LFs between the two.
  WalkedLine Holding(const WalkedLine& from, std::size_t offset, std::size_t lfs) const;
  // The line before one that is not the first, and the line after one that is not the last.
  WalkedLine Before(const WalkedLine& line) const;
  WalkedLine After(const WalkedLine& line) const;
  // Whether the line before one that is not the first ends in a blank and "_", so that it goes
  // on in this one.
  bool BeforeContinues(const WalkedLine& line) const;

 private:
  std::size_t StartOf(const WalkedLine& line) const {
    return static_cast<std::size_t>(line.text.data() - code_.data());
  }
  // Where the line before ends: the offset of its line break.
  std::size_t EndBefore(const WalkedLine& line) const;
  // The line that starts at `start`.
  WalkedLine LineAt(std::int32_t number, std::size_t start) const;
  // Where the line that holds the byte before `end` starts, at `floor` at the earliest.
  std::size_t StartBefore(std::size_t end, std::size_t floor) const;

  const ModuleText& text_;
  std::string_view code_;
};

}  // namespace tessaly::code
