#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "code/module_text.h"

namespace tessaly::code {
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
  // Scanning by blocks must agree with the plain split for breaks and non-ASCII bytes at every
  // offset within and across blocks of 64 bytes.
  const char alphabet[] = {'a', 'b', ' ', '\r', '\n', '\xC3', '\xA9'};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) {
      // Mostly letters, so that long runs without a break occur too.
      const auto pick = random() % 60;
      text += pick < 54 ? 'a' : alphabet[pick % sizeof alphabet];
    }
    const auto expected = ReferenceLines(text);
    // The lines are split on first need: asked for at once, or after a scan for a run that the
    // text may or may not hold, which reads the lines it finds without splitting them.
    for (const bool scanFirst : {false, true}) {
      const ModuleText module(text);
      if (scanFirst) {
        const auto found = module.LinesContaining("ab ", false);
        for (auto n = found.rbegin(); n != found.rend(); ++n) {
          ASSERT_LE(static_cast<std::size_t>(*n), expected.size()) << text;
          EXPECT_EQ(module.Line(*n), expected[*n - 1].first) << text;
          EXPECT_EQ(module.IsAsciiLine(*n), expected[*n - 1].second) << text;
        }
      }
      ASSERT_EQ(module.CountOfLines(), static_cast<std::int32_t>(expected.size())) << text;
      for (std::size_t n = 0; n < expected.size(); ++n) {
        const auto line = static_cast<std::int32_t>(n + 1);
        EXPECT_EQ(module.Line(line), expected[n].first) << text;
        EXPECT_EQ(module.IsAsciiLine(line), expected[n].second) << text;
      }
    }
  }
}

TEST(ModuleTextScan, CountsTheLinesOfLongTextsWithoutSplittingThem) {
  // Long enough for the counters of a vector scan to fill up, with every byte a break, and with
  // a bare CR far into the text, which makes the lines counted by a split instead.
  const auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
      text += piece;
    }
    return text;
  };
  for (const int times : {255, 4079, 4080, 4081, 70000}) {
    for (const std::string& text :
         {repeat("\n", times), repeat("\r\n", times), repeat("x\n", times) + "y",
          repeat("ab\r\n", times) + "c\rd\r\n" + repeat("e\n", 3)}) {
      const ModuleText module(text);
      const auto expected = ReferenceLines(text);
      ASSERT_EQ(module.CountOfLines(), static_cast<std::int32_t>(expected.size()))
          << times << " " << text.substr(0, 8);
      EXPECT_EQ(module.Line(module.CountOfLines()), expected.back().first);
    }
  }
}

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return text;
}

TEST(ModuleTextScan, LinesContainingFindsExactlyTheLinesThatHoldTheRun) {
  // Texts long enough for the block-wise scan to meet runs at every offset of a block and at
  // the end of the text; capitals and non-ASCII bytes to tell case folding from byte equality.
  const char alphabet[] = {'a', 'A', 'b', 'B', ' ', '\r', '\n', '\xC3', '\x89'};
  const char* const runs[] = {
      "a", "ab", "aB", "ba a", "abab", "\xC3\x89", "b\xC3\x89\x61", "aaaaaaaaaaaaaaaaaaaa"};
  std::mt19937 random(11);
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) {
      const auto pick = random() % 40;
      text += pick < 20 ? 'a' : alphabet[pick % sizeof alphabet];
    }
    const ModuleText module(text);
    const auto lines = ReferenceLines(text);
    for (const std::string run : runs) {
      for (const bool ignoreCase : {false, true}) {
        std::vector<std::int32_t> expected;
        for (std::size_t n = 0; n < lines.size(); ++n) {
          const std::string& line = lines[n].first;
          if ((ignoreCase ? AsciiLower(line).find(AsciiLower(run)) : line.find(run)) !=
              std::string::npos) {
            expected.push_back(static_cast<std::int32_t>(n + 1));
          }
        }
        EXPECT_EQ(module.LinesContaining(run, ignoreCase), expected)
            << "text '" << text << "' run '" << run << "' ignoreCase " << ignoreCase;
      }
    }
  }
}

TEST(ModuleTextScan, LinesWithBytesFindExactlyTheLinesThatHoldThem) {
  // Byte sets of a few ranges, scanned sixteen bytes at a time, and one of too many ranges for
  // that, scanned byte by byte; texts long enough to meet the bytes at every offset of a block,
  // with bare CRs in some so that the lines are split rather than counted.
  const auto setOf = [](std::string_view members) {
    std::array<bool, 256> set{};
    for (const char c : members) {
      set[static_cast<unsigned char>(c)] = true;
    }
    return set;
  };
  std::array<bool, 256> digitsAndHigh = setOf("0123456789");
  for (std::size_t b = 0x80; b < 0x100; ++b) {
    digitsAndHigh[b] = true;
  }
  // One, two, three and four ranges, and seven.
  const std::array<bool, 256> sets[] = {setOf("1"),   digitsAndHigh,  setOf("ab"),
                                        setOf("ac1"), setOf("ac12 "), setOf("acegikm")};
  const char alphabet[] = {'a', 'b', 'c', '1', '2', ' ', '\r', '\n', '\n', '\xC3', '\x89'};
  std::mt19937 random(13);
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 300);
    const bool bareCr = round % 3 == 0;
    for (int i = 0; i < length; ++i) {
      const auto pick = random() % 80;
      const char c = pick < 60 ? 'x' : alphabet[pick % sizeof alphabet];
      text += (c == '\r' && !bareCr) ? 'y' : c;
    }
    const auto lines = ReferenceLines(text);
    for (const auto& first : sets) {
      const ModuleText module(text);
      std::vector<std::int32_t> expected;
      for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n].first;
        if (std::any_of(line.begin(), line.end(),
                        [&](char c) { return first[static_cast<unsigned char>(c)]; })) {
          expected.push_back(static_cast<std::int32_t>(n + 1));
        }
      }
      ASSERT_EQ(module.LinesWithAnyOf(first), expected) << "text '" << text << "'";
      for (const auto& second : sets) {
        const ModuleText paired(text);
        expected.clear();
        for (std::size_t n = 0; n < lines.size(); ++n) {
          const std::string& line = lines[n].first;
          for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            if (first[static_cast<unsigned char>(line[i])] &&
                second[static_cast<unsigned char>(line[i + 1])]) {
              expected.push_back(static_cast<std::int32_t>(n + 1));
              break;
            }
          }
        }
        const auto found = paired.LinesWithPair(first, second);
        ASSERT_EQ(found, expected) << "text '" << text << "'";
        // The lines found are read right after the scan, before the module is split.
        for (const std::int32_t n : found) {
          EXPECT_EQ(paired.Line(n), lines[static_cast<std::size_t>(n - 1)].first);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaly::code
