#include "code/line_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tessaly::code {
namespace {

LineBreakCounts CountByBytes(std::string_view text) {
  LineBreakCounts counts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    counts.lfs += text[i] == '\n' ? 1 : 0;
    counts.bareCrs += text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n') ? 1 : 0;
  }
  return counts;
}

// Every way of counting agrees with one byte at a time: breaks of every kind at every offset of
// the blocks, a CR LF split across two blocks, a CR as the last byte, and runs long enough to
// fill the byte lanes that count them many times over.
TEST(LineBreaks, EveryWayCountsAsOneByteAtATime) {
  std::mt19937 random(7);
  std::string mixed;
  for (int i = 0; i < 3000; ++i) {
    const char* const pieces[] = {"\r\n", "\r", "\n", "ab", "x", "\n\r"};
    mixed += pieces[random() % 6];
  }
  std::vector<std::string> texts = {"",
                                    "\r",
                                    "\n",
                                    "\r\n",
                                    "a\r",
                                    mixed,
                                    mixed + "\r",
                                    std::string(20000, '\n'),
                                    std::string(20000, '\r'),
                                    std::string(9000, 'a') + "\r"};
  // A CR LF at each place around the ends of 16- and 32-byte blocks.
  for (std::size_t at = 10; at < 70; ++at) {
    std::string text(80, 'x');
    text[at] = '\r';
    text[at + 1] = '\n';
    texts.push_back(text);
    texts.push_back(text.substr(0, at + 1));  // ending in the CR
  }
  for (const ScanInstructions use :
       {ScanInstructions::Best, ScanInstructions::Sse2, ScanInstructions::Bytes}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(::testing::Message()
                   << "way " << static_cast<int>(use) << ", " << text.size() << " bytes");
      const LineBreakCounts counts = CountLineBreakKinds(text, use);
      const LineBreakCounts expected = CountByBytes(text);
      EXPECT_EQ(counts.lfs, expected.lfs);
      EXPECT_EQ(counts.bareCrs, expected.bareCrs);
    }
  }
}

}  // namespace
}  // namespace tessaly::code
