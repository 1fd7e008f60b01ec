#pragma once

// Where the description of a form-like file (Begin ... End, the controls and their properties)
// ends and the module's attributes and code begin. The loader needs only that much of it; the
// properties themselves are read only for a search of their values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "code/scan_instructions.h"

namespace tessaly::host::files {

// The end of a description: the start of the line after the End of its top Begin, and the line
// breaks from the Begin line's start to there (LFs and bare CRs: a CR LF counts once).
struct DescriptionEnd {
  std::size_t next = 0;
  std::size_t lineBreaks = 0;
};

// Reads the description whose top Begin line starts at `top` (with a line break before it, so
// 1 or more) to the End of that Begin. Only a line whose first word is Begin, BeginProperty,
// End, EndProperty or Attribute counts, in any letter case: an End or EndProperty with nothing
// but blanks and a comment after it; a module Attribute line means that an End is missing, since
// a description never holds one. Throws FormatError at `beginLine`, the Begin line's number,
// when its End is missing.
DescriptionEnd FindDescriptionEnd(std::string_view text, std::size_t top, std::int32_t beginLine);

// The same read line by line, the first word of every line looked at: what the tests and the
// fuzz target check FindDescriptionEnd against.
DescriptionEnd FindDescriptionEndLineByLine(std::string_view text, std::size_t top,
                                            std::int32_t beginLine);

// A word of a description that may be Begin, BeginProperty, End, EndProperty or Attribute:
// where it starts (npos when there is none), and the line breaks between the start of the
// search and it.
struct DescriptionWord {
  std::size_t offset = std::string_view::npos;
  std::size_t lineBreaks = 0;
};

// The first word at or after `from` (which must be 1 or more: the byte before it is looked at)
// that begins with "beg", "end" or "att" in any letter case, after a byte of at most 0x20 (a
// blank, a tab, a line break or another control character). Real descriptions are mostly
// property lines such as BackColor and Enabled, which this passes over; the caller tells
// whether a word found is the first of its line. Looks at 32 or 16 positions at a time with
// vector instructions where the processor has them (AVX2, SSE2), counting the line breaks on
// the way. `use` allows fewer instructions than the processor has, so that each way can be
// tested.
DescriptionWord FindDescriptionWord(std::string_view text, std::size_t from,
                                    code::ScanInstructions use = code::ScanInstructions::Best);

}  // namespace tessaly::host::files
