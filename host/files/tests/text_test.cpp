#include "host/files/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::host::files {
namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  const LineBreaks breaks(text);
  for (std::size_t begin = 0; begin < text.size();) {
    const LineEnd line = breaks.After(begin);
    lines.emplace_back(text.substr(begin, line.end - begin));
    begin = line.next;
  }
  return lines;
}

TEST(LineBreaks, LinesEndAtCrLfLfOrABareCrWhereverTheyStand) {
  const std::string fifteen(15, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\r", {"a"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
      {"no break", {"no break"}},
      // A CR LF split across two blocks of sixteen bytes, and breaks after a long run.
      {fifteen + "\r\n" + fifteen + fifteen + "\n" + fifteen + "\r",
       {fifteen, fifteen + fifteen, fifteen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text), c.lines);
  }
}

}  // namespace
}  // namespace tessaly::host::files
