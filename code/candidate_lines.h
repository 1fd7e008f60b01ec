#pragma once

// A module's code with only the lines that may hold a match of a search, for a program that runs
// that one search and reads nothing else of the code: the other lines are left empty, so that
// every line keeps its number, and the code kept is a small part of the whole.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "code/code_filter.h"
#include "code/line_breaks.h"

namespace tessaly::code {

// What WriteCandidateLines sees of the code it writes.
struct CandidateLinesSeen {
  LineBreakCounts breaks;       // of the whole code (CountLineBreakKinds)
  std::size_t lastLineEnd = 0;  // where the last line in which the filter found something ends
};

// Writes code at out with every line in which the filter finds nothing left empty and every line
// break written as an LF. The lines kept are written through write(piece, at), which writes
// what it makes of the piece at `at` (a decoder's DecodeInto) and returns the end of it; out has
// room for what write makes of the whole code. A last line without a line break is kept whole,
// so that the count of lines stays. `first` is what filter.Find(code, 0) gives, found already by
// a caller that looked whether the code may hold a match. With `seen`, tells what was seen of the
// code on the way. Returns the end of what was written.
template <typename Write>
char* WriteCandidateLines(std::string_view code, const CodeFilter& filter, std::size_t first,
                          char* out, Write write, CandidateLinesSeen* seen = nullptr) {
  const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
  LineBreakCounts breaks;
  std::size_t lastLineEnd = 0;
  std::size_t at = 0;  // the start of a line
  std::size_t found = first;
  while (at < code.size()) {
    // The start of the line that holds what was found, or after the last line break.
    std::size_t start = found == std::string_view::npos ? code.size() : found;
    while (start > at && !isBreak(code[start - 1])) {
      --start;
    }
    const LineBreakCounts gap = CountLineBreakKinds(code.substr(at, start - at));
    breaks.lfs += gap.lfs;
    breaks.bareCrs += gap.bareCrs;
    const std::size_t emptied = gap.lfs + gap.bareCrs;
    std::memset(out, '\n', emptied);
    out += emptied;
    if (found == std::string_view::npos) {
      out = write(code.substr(start), out);
      break;
    }
    std::size_t end = found;
    while (end < code.size() && !isBreak(code[end])) {
      ++end;
    }
    out = write(code.substr(start, end - start), out);
    lastLineEnd = end;
    if (end == code.size()) {
      break;
    }
    *out++ = '\n';
    const bool crLf = code[end] == '\r' && end + 1 < code.size() && code[end + 1] == '\n';
    if (code[end] == '\n' || crLf) {
      ++breaks.lfs;
    } else {
      ++breaks.bareCrs;
    }
    at = end + (crLf ? 2 : 1);
    found = filter.Find(code, at);
  }
  if (seen != nullptr) {
    *seen = CandidateLinesSeen{breaks, lastLineEnd};
  }
  return out;
}

template <typename Write>
char* WriteCandidateLines(std::string_view code, const CodeFilter& filter, char* out, Write write) {
  return WriteCandidateLines(code, filter, filter.Find(code, 0), out, write);
}

}  // namespace tessaly::code
