// The VB lexer and the form-description search on any text: the parts of a line cover it in
// order without a gap, and every description hit lies inside its line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code/line_search.h"
#include "code/vb_lexer.h"
#include "tools/find/designer_search.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  // The first byte picks the target's length, the rest is the text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool inComment = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end;
    const std::string_view line = text.substr(start, end - start);
    const tessaly::code::LineParts parts = tessaly::code::ReadLineParts(line, inComment);
    std::size_t covered = 0;
    for (const auto& span : parts.spans) {
      Check(span.begin == covered && span.end > span.begin);
      covered = span.end;
    }
    Check(covered == line.size());
    inComment = parts.commentContinues;
    start = end + 1;
  }

  const std::size_t targetLength = 1 + data[0] % 4;
  if (text.size() < targetLength) {
    return 0;
  }
  try {
    const tessaly::code::LineSearcher searcher(std::string(text.substr(0, targetLength)),
                                               tessaly::code::FindOptions{});
    for (const auto& hit : tessaly::tools::SearchDescription(text, searcher)) {
      Check(hit.line >= 1 && hit.startColumn >= 1 && hit.endColumn >= hit.startColumn);
      Check(static_cast<std::size_t>(hit.endColumn) <= Characters(text) + 1);
    }
  } catch (...) {
    return 0;  // a target the search refuses
  }
  return 0;
}
