#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/memory/module_text.h"

namespace tessaly::host::memory {
namespace {

// The lines of a text split the plain way, byte by byte: at CR LF, LF or a bare CR, a final
// line break starting no further line; with whether each line is ASCII.
std::vector<std::pair<std::string, bool>> ReferenceLines(const std::string& text) {
  std::vector<std::pair<std::string, bool>> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = begin;
    bool ascii = true;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
      ascii = ascii && static_cast<unsigned char>(text[end]) < 0x80;
      ++end;
    }
    lines.emplace_back(text.substr(begin, end - begin), ascii);
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
      ++end;
    }
    begin = end + 1;
  }
  return lines;
}

TEST(ModuleTextScan, SplitsLikeTheBytewiseReferenceOnRandomTexts) {
  // Word-at-a-time scanning must agree with the plain split for breaks and non-ASCII bytes at
  // every offset within and across eight-byte words.
  const char alphabet[] = {'a', 'b', ' ', '\r', '\n', '\xC3', '\xA9'};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Mostly letters, so that long runs without a break occur too.
      const auto pick = random() % 20;
      text += pick < 14 ? 'a' : alphabet[pick % sizeof alphabet];
    }
    const ModuleText module(text);
    const auto expected = ReferenceLines(text);
    ASSERT_EQ(module.CountOfLines(), static_cast<std::int32_t>(expected.size())) << text;
    for (std::size_t n = 0; n < expected.size(); ++n) {
      const auto line = static_cast<std::int32_t>(n + 1);
      EXPECT_EQ(module.Line(line), expected[n].first) << text;
      EXPECT_EQ(module.IsAsciiLine(line), expected[n].second) << text;
    }
  }
}

}  // namespace
}  // namespace tessaly::host::memory
