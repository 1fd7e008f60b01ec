#include "code/line_breaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

// The count of CR LFs, each way, is the count of line breaks exactly when every one is a CR LF:
// a bare CR or LF anywhere, at the ends and around the blocks' ends too, makes it none.
TEST(LineBreaks, CrLfsAreCountedOnlyWhenEveryLineBreakIsOne) {
  std::mt19937 random(13);
  for (int round = 0; round < 3000; ++round) {
    const char* const pieces[] = {"\r\n", "\r\n", "abc", "x", " ", "\r", "\n"};
    std::string text;
    const auto count = random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
      text += pieces[random() % (round % 2 == 0 ? 5 : 7)];  // half without a bare CR or LF
    }
    const LineBreakCounts kinds = CountByBytes(text);
    const bool onlyCrLfs = kinds.bareCrs == 0 && static_cast<std::size_t>(std::count(
                                                     text.begin(), text.end(), '\r')) == kinds.lfs;
    const std::optional<std::size_t> expected =
        onlyCrLfs ? std::optional<std::size_t>(kinds.lfs) : std::nullopt;
    for (const ScanInstructions use :
         {ScanInstructions::Best, ScanInstructions::Sse2, ScanInstructions::Bytes}) {
      ASSERT_EQ(CountCrLfs(text, use), expected) << text << " with way " << static_cast<int>(use);
    }
  }
}

}  // namespace
}  // namespace tessaly::code
