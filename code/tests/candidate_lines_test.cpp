#include "code/candidate_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "code/code_filter.h"
#include "code/line_search.h"
#include "code/module_text.h"

namespace tessaly::code {
namespace {

// The code as kept for a search: the lines that may hold a match, the others empty.
std::string Kept(std::string_view code, const CodeFilter& filter) {
  std::string out(code.size(), '\0');
  char* const end =
      WriteCandidateLines(code, filter, out.data(), [](std::string_view piece, char* at) {
        std::memcpy(at, piece.data(), piece.size());
        return at + piece.size();
      });
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

CodeFilter FilterFor(const std::string& target, FindOptions options = {}) {
  return CodeFilter(LineSearcher(target, options));
}

TEST(CodeFilter, TellsWhetherCodeCanHoldAMatch) {
  const struct {
    const char* target;
    FindOptions options;
    std::string code;
    bool mayHold;
  } cases[] = {
      {"total", {}, "x = TOTAL + 1\r\n", true},  // case ignored
      {"Total", {.matchCase = true}, "x = total\r\n", false},
      {"Total", {.matchCase = true}, "x = Total\r\n", true},
      {"total", {.wholeWord = true}, "subtotals\r\n", true},  // the run is there; the word not
      {"total", {}, "tot\r\nal\r\n", false},  // a run broken by a line break is no match
      {"total", {}, "", false},
      // "Größe": its ASCII run "gr" in Windows-1252 bytes and in UTF-8.
      {"Größe",
       {},
       "x = GR\xF6\xDF"
       "E\r\n",
       true},
      {"Größe",
       {},
       "x = gR\xC3\xB6\xC3\x9F"
       "e\r\n",
       true},
      {"Größe", {}, "x = Gewicht\r\n", false},
      // No ASCII character: the bytes of any character outside ASCII.
      {"é", {.matchCase = true}, "x = \"caf\xE9\"\r\n", true},
      {"é", {.matchCase = true}, "x = \"cafe\"\r\n", false},
      // Patterns without a plain character: a letter before a digit, the digit may be a
      // full-width one (bytes of 0x80 and above).
      {"[A-Z]#", {.patternSearch = true}, "x = a1\r\n", true},
      {"[A-Z]#", {.patternSearch = true}, "x = 1 + 2\r\n", false},
      {"[A-Z]#", {.patternSearch = true}, "x = a\xEF\xBC\x91\r\n", true},
      {"[A-Z]#", {.patternSearch = true}, "x = a\r\n1\r\n", false},
      {"Get*(", {.patternSearch = true}, "x = GetValue(1)\r\n", true},
      {"Get*(", {.patternSearch = true}, "x = Value(1)\r\n", false},
      {"*", {.patternSearch = true}, "\r\n\r\n", false},  // only line breaks: no character
      {"?", {.patternSearch = true}, "\r\nx\r\n", true},
      {"a\r\nb", {}, "a\r\nb\r\n", false},  // no line holds a line break
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " in " + c.code);
    EXPECT_EQ(FilterFor(c.target, c.options).MayHold(c.code), c.mayHold);
  }
}

TEST(CandidateLines, KeepsTheLinesThatMayMatchAndTheNumbersOfAll) {
  const CodeFilter filter = FilterFor("foo");
  const struct {
    std::string code;
    std::string kept;
  } cases[] = {
      {"a\r\nfoo x\rb\n\rFOO", "\nfoo x\n\n\nFOO"},  // every kind of line break
      {"foo\r\nbar", "foo\nbar"},                    // a last line without a break stays whole
      {"bar\r\n\r\n", "\n\n"},
      {"x\r\r\nfoo\r\n", "\n\nfoo\n"},  // a bare CR, then a CR LF
      {"\rfoo", "\nfoo"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Kept(c.code, filter), c.kept);
  }
}

TEST(CandidateLines, CountsLineBreaksAcrossBlocksOfSixteenBytes) {
  // Line breaks of every kind at every offset of the sixteen-byte blocks, counted against one
  // byte at a time.
  const auto countByBytes = [](std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      count +=
          text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    }
    return count;
  };
  std::string text;
  for (int i = 0; i < 700; ++i) {
    const char* const breaks[] = {"\r\n", "\r", "\n", "ab"};
    text += std::string(static_cast<std::size_t>(i % 5), 'x') + breaks[i % 4];
  }
  for (const std::string& t :
       {text, text + "\r", std::string(5000, '\n'), std::string(4100, '\r')}) {
    EXPECT_EQ(CountLineBreaks(t), countByBytes(t));
  }
  EXPECT_EQ(CountLineBreaks(std::string(4100, '\r')), 4100U);
}

// Random modules of lines made of a few words, with every kind of line break and characters
// outside ASCII: for every target, a line with a match is kept as it was, the count of lines
// stays, and a module that the filter says cannot match has no match.
TEST(CandidateLines, EveryLineWithAMatchIsKept) {
  const char* const words[] = {"Total", "total", "x1",  "Get(", "GetA (", "é",  "É1",  "１",
                               "  ",    "'",     "Sub", "a_b",  "Größe",  "\t", "TOT", "AL"};
  const char* const breaks[] = {"\r\n", "\n", "\r"};
  const struct {
    const char* target;
    FindOptions options;
  } targets[] = {
      {"total", {}},
      {"Total", {.matchCase = true}},
      {"total", {.wholeWord = true}},
      {"é", {}},
      {"Größe", {.wholeWord = true, .matchCase = true}},
      {"[A-Z]#", {.patternSearch = true}},
      {"Get*(", {.patternSearch = true}},
      {"?#", {.patternSearch = true}},
      {"[!a-z]", {.patternSearch = true}},
      {"*", {.patternSearch = true}},
  };
  std::mt19937 random(7);
  for (int module = 0; module < 300; ++module) {
    std::string code;
    const int lines = static_cast<int>(random() % 12);
    for (int line = 0; line < lines; ++line) {
      const int count = static_cast<int>(random() % 5);
      for (int w = 0; w < count; ++w) {
        code += words[random() % std::size(words)];
        code += random() % 2 == 0 ? " " : "";
      }
      if (line + 1 < lines || random() % 2 == 0) {
        code += breaks[random() % std::size(breaks)];
      }
    }
    const ModuleText whole{std::string(code)};
    for (const auto& t : targets) {
      SCOPED_TRACE(std::string(t.target) + " in " + code);
      const LineSearcher searcher(t.target, t.options);
      const CodeFilter filter(searcher);
      const ModuleText kept{Kept(code, filter)};
      ASSERT_EQ(kept.CountOfLines(), whole.CountOfLines());
      // The line breaks counted on the way are those of the whole code.
      CandidateLinesSeen seen;
      std::string out(code.size(), '\0');
      WriteCandidateLines(
          code, filter, filter.Find(code, 0), out.data(),
          [](std::string_view piece, char* at) { return at + piece.size(); }, &seen);
      const LineBreakCounts expected = CountLineBreakKinds(code);
      EXPECT_EQ(seen.breaks.lfs, expected.lfs);
      EXPECT_EQ(seen.breaks.bareCrs, expected.bareCrs);
      // No match after the last line with a candidate ends.
      const std::size_t after = seen.lastLineEnd;
      EXPECT_EQ(filter.Find(code, std::min(after + 1, code.size())), std::string_view::npos);
      for (std::int32_t n = 1; n <= whole.CountOfLines(); ++n) {
        const std::string_view line = whole.Line(n);
        if (searcher.Search(line, 0, line.size())) {
          EXPECT_TRUE(filter.MayHold(code));
          EXPECT_EQ(kept.Line(n), line) << "line " << n;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaly::code
