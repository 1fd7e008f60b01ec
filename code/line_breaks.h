#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "code/scan_instructions.h"

namespace tessaly::code {

// The line breaks of a text: its LFs, and its bare CRs (a CR that no LF follows, the last byte
// included). Each ends a line, and a CR LF ends one.
struct LineBreakCounts {
  std::size_t lfs = 0;
  std::size_t bareCrs = 0;
};

// Counts the line breaks of text in one pass, 32 or 16 bytes at a time with vector instructions
// where the processor has them (AVX2, SSE2). `use` allows fewer instructions than the processor
// has, so that each way can be tested.
LineBreakCounts CountLineBreakKinds(std::string_view text,
                                    ScanInstructions use = ScanInstructions::Best);

// The count of the line breaks of text when each is a CR LF (every CR followed by an LF, every
// LF after a CR), as in most VB6 files; none when any other is among them. 32 or 16 bytes at a
// time, as CountLineBreakKinds.
std::optional<std::size_t> CountCrLfs(std::string_view text,
                                      ScanInstructions use = ScanInstructions::Best);

// The count of the lines that end in text, which ends at the start of a line: its LFs and its
// bare CRs, a CR LF counted once.
inline std::size_t CountLineBreaks(std::string_view text) {
  const LineBreakCounts counts = CountLineBreakKinds(text);
  return counts.lfs + counts.bareCrs;
}

}  // namespace tessaly::code
