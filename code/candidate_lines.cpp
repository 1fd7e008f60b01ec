#include "code/candidate_lines.h"

#include "code/line_breaks.h"

namespace tessaly::code {

std::size_t CountLineBreaks(std::string_view text) {
  const LineBreakCounts counts = CountLineBreakKinds(text);
  return counts.lfs + counts.bareCrs;
}

}  // namespace tessaly::code
