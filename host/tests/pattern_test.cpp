#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "code/line_search.h"
#include "code/utf8.h"
#include "host/memory/testing/builder.h"
#include "host/tests/find_support.h"

namespace tessaly::host::memory {
namespace {

// The text a pattern search finds in one line, or "-" when it finds nothing.
std::string Found(const std::string& pattern, std::string_view line, bool wholeWord = false) {
  const LineSearcher searcher(pattern, FindOptions{wholeWord, false, true});
  const auto match = searcher.Search(line, 0, line.size());
  if (!match) {
    return "-";
  }
  return std::string(line.substr(match->begin, match->end - match->begin));
}

struct PatternCase {
  const char* pattern;
  const char* line;
  const char* found;
};

class PatternMatching : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternMatching, FindsTheLeftmostShortestMatch) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(Found(c.pattern, c.line), c.found) << c.pattern << " in " << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatternMatching,
    ::testing::Values(
        // Wildcards.
        PatternCase{"a?c", "xabcx", "abc"}, PatternCase{"a?c", "ac", "-"},
        PatternCase{"#", "x = 42", "4"}, PatternCase{"x##", "x1 x23", "x23"},
        PatternCase{"a*c", "abcbc", "abc"},          // the shortest run
        PatternCase{"a*b*c", "aXbYbZc", "aXbYbZc"},  // the first b, then up to the c
        PatternCase{"b*", "abcd", "bcd"},            // a trailing star takes the rest
        PatternCase{"*c", "abcbc", "abc"},           // a leading star from the start
        PatternCase{"*", "ab", "ab"}, PatternCase{"*", "", "-"}, PatternCase{"a**c", "abc", "abc"},
        // Case is ignored, for literals, lists and ranges alike.
        PatternCase{"DIM", "dim x", "dim"}, PatternCase{"[A-C]x", "bx", "bx"},
        PatternCase{"[a-c]x", "Bx", "Bx"}, PatternCase{"ÄR?", "ärger", "ärg"},
        // Lists.
        PatternCase{"[xyz]", "abzx", "z"}, PatternCase{"[!a-y]", "abyz", "z"},
        PatternCase{"[!]", "a!b", "!"},      // a lone "!" is literal
        PatternCase{"[a!]", "x!", "!"},      // "!" not first is literal
        PatternCase{"[-a]", "x-", "-"},      // "-" first is literal
        PatternCase{"[a-]", "x-", "-"},      // "-" last is literal
        PatternCase{"[!-]", "--x", "x"},     // "-" right after "!" is literal
        PatternCase{"[a-c-e]", "xd-", "-"},  // "-" after a range is literal
        PatternCase{"a[]b", "ab", "ab"},     // "[]" matches the empty string
        PatternCase{"[[]", "a[b", "["}, PatternCase{"[*]", "a*b", "*"},
        PatternCase{"[?]", "a?b", "?"}, PatternCase{"[#]", "1#", "#"},
        PatternCase{"a]", "a]", "a]"},  // "]" outside a list stands for itself
        PatternCase{"[]]", "x]", "]"},  // "]" ends a list: "[]" then a literal "]"
        // Not a regular expression.
        PatternCase{"a.c", "abc a.c", "a.c"}, PatternCase{"(x+)", "f(x+)", "(x+)"},
        // Characters, not bytes.
        PatternCase{"?", "é", "é"}, PatternCase{"G???e", "Größe", "Größe"},
        // "#" takes the full-width digits too, and no other digits.
        PatternCase{"x#", "x\uFF17", "x\uFF17"}, PatternCase{"##", "\uFF10\uFF19", "\uFF10\uFF19"},
        PatternCase{"#", "\u0663\u00B2\uFF41", "-"},  // Arabic-Indic three, superscript two, ａ
        // Range bounds are folded to small letters before the range is checked.
        PatternCase{"[a-Z]", "_Q", "Q"}, PatternCase{"[A-z]", "^_`b", "b"},
        PatternCase{"[!A-z]", "b_", "_"}, PatternCase{"[À-Ý]", "é", "é"},
        // No expansion of ß, æ, œ, þ: one element, one character.
        PatternCase{"stra?e", "straße", "straße"}, PatternCase{"ss", "ß", "-"},
        PatternCase{"[æ]", "ae", "-"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PatternErrors, MalformedPatternsAreRefusedWithTheIdesMessage) {
  const struct {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"[z-a]", "Invalid pattern string"},
      {"[Z-a]", "Invalid pattern string"},  // folded: the descending z-a
      {"x[b-a]*", "Invalid pattern string"},
      {"[abc", "Unmatched brackets in search string"},
      {"a[", "Unmatched brackets in search string"},
      {"[!", "Unmatched brackets in search string"},
  };
  for (const auto& c : cases) {
    try {
      LineSearcher searcher(c.pattern, FindOptions{false, false, true});
      ADD_FAILURE() << c.pattern << " was accepted";
    } catch (const base::Error& error) {
      EXPECT_EQ(error.Description(), c.message) << c.pattern;
    }
  }
  // The same characters are fine as a literal search.
  EXPECT_NO_THROW(LineSearcher("[z-a", FindOptions{}));
}

TEST(PatternErrors, AreReportedBeforeAnySearchEvenOnAnEmptyModule) {
  auto vbe = OneModule("");
  auto module = Module1(*vbe);
  FindRange range;
  EXPECT_THROW(module->Find("[a", range, false, false, true), base::Error);
}

TEST(PatternFind, ReportsPositionsAndResumesOneColumnRight) {
  auto vbe = OneModule("Dim s1, s22\r\n' s3");
  auto module = Module1(*vbe);
  const std::vector<FindRange> hits = AllMatches(*module, "s#", false, false, true);
  EXPECT_EQ(hits, (std::vector<FindRange>{{1, 5, 1, 7}, {1, 9, 1, 11}, {2, 3, 2, 5}}));
}

TEST(PatternFind, NeverCrossesALineAndHonoursTheEndColumn) {
  auto vbe = OneModule("abc\r\ndef");
  auto module = Module1(*vbe);
  FindRange range;
  EXPECT_FALSE(module->Find("c*d", range, false, false, true));
  range = FindRange{1, 1, 1, 2};
  ASSERT_TRUE(module->Find("a*", range, false, false, true));
  EXPECT_EQ(range, (FindRange{1, 1, 1, 3}));  // the trailing star stops at the end column
}

TEST(PatternFind, StaysLinearOnPatternsThatMakeBacktrackingExplode) {
  // A backtracking matcher needs about n^4 steps here; this one needs a few passes over the line.
  const std::string line(200000, 'a');
  const LineSearcher searcher("*a*a*a*b", FindOptions{false, false, true});
  EXPECT_FALSE(searcher.Search(line, 0, line.size()));
  const LineSearcher prefixed("a*a*a*b", FindOptions{false, false, true});
  EXPECT_FALSE(prefixed.Search(line, 0, line.size()));
  const std::string ending = line + "b";
  const auto match = prefixed.Search(ending, 0, ending.size());
  ASSERT_TRUE(match);
  EXPECT_EQ(match->begin, 0U);
  EXPECT_EQ(match->end, ending.size());
}

TEST(CaseFolding, LiteralAndPatternSearchFoldTheSameLetters) {
  // Capital and small letters of ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and the
  // full-width forms; each pair is found either way round by both searches.
  const char* pairs[][2] = {{"A", "a"}, {"Ä", "ä"}, {"Þ", "þ"}, {"Ÿ", "ÿ"}, {"Ł", "ł"},  {"Ž", "ž"},
                            {"Σ", "σ"}, {"Ω", "ω"}, {"Ж", "ж"}, {"Ё", "ё"}, {"Ａ", "ａ"}};
  for (const auto& pair : pairs) {
    const std::string capitalLine = std::string("x ") + pair[0];
    const std::string smallLine = std::string("x ") + pair[1];
    for (const bool pattern : {false, true}) {
      const LineSearcher capital(pair[0], FindOptions{false, false, pattern});
      const LineSearcher small(pair[1], FindOptions{false, false, pattern});
      EXPECT_TRUE(capital.Search(smallLine, 0, smallLine.size())) << pair[0] << " " << pattern;
      EXPECT_TRUE(small.Search(capitalLine, 0, capitalLine.size())) << pair[1] << " " << pattern;
    }
    const LineSearcher exact(pair[0], FindOptions{false, true, false});
    EXPECT_FALSE(exact.Search(smallLine, 0, smallLine.size())) << pair[0] << " with match case";
  }
  // Neither the multiplication sign nor sharp s have another case.
  EXPECT_FALSE(LineSearcher("×", FindOptions{}).Search("÷", 0, 2));
  EXPECT_EQ(code::FoldCase("ÄÖÜ Straße ΣΑΣ"), "äöü straße σασ");
}

}  // namespace
}  // namespace tessaly::host::memory

namespace tessaly::host::memory {
namespace {

// Patterns without a plain character are scanned for their rarest element's class: the same
// match on an ASCII line and on the same line made non-ASCII after its end, and every line
// that can match is looked at, a line whose only digit is a full-width one too.
TEST(PatternFind, PatternsWithoutAPlainCharacterFindTheSameOnEveryPath) {
  const char* const patterns[] = {"[A-Z]#", "#[!a-z]", "?#?", "[a-c]*#", "*[0-9]", "[x-z]##", "#"};
  const char* const lines[] = {"x = Total1 + 22", "no digits at all", "A1",  "7z",
                               "b 9 c 12",        "  Call Get(3)",    "zy99"};
  for (const char* pattern : patterns) {
    for (const char* line : lines) {
      SCOPED_TRACE(std::string(pattern) + " in " + line);
      const std::string ascii = line;
      const std::string wide = ascii + " \xC3\xA9";  // "é" after a blank
      const std::string onAscii = Found(pattern, ascii);
      const std::string onWide = Found(pattern, wide);
      if (onAscii != "-") {
        EXPECT_EQ(onWide.substr(0, onAscii.size()), onAscii);
      }
    }
  }
  const auto vbe = IdeBuilder()
                       .Project("P")
                       .Module("M", "no digit here\r\nCall A\xEF\xBC\x91\r\nx = B2\r\n")
                       .Build();
  const auto module = vbe->Projects()->Find("P")->Components()->Find("M")->Module();
  FindRange range{1, 1, -1, -1};
  ASSERT_TRUE(module->Find("[A-Z]#", range, false, false, true));
  EXPECT_EQ((std::vector<int>{range.startLine, range.startColumn, range.endColumn}),
            (std::vector<int>{2, 6, 8}));
  range = {range.startLine, range.startColumn + 1, -1, -1};
  ASSERT_TRUE(module->Find("[A-Z]#", range, false, false, true));
  EXPECT_EQ((std::vector<int>{range.startLine, range.startColumn, range.endColumn}),
            (std::vector<int>{3, 5, 7}));
}

// A module's Find passes over the lines that cannot hold a match of a pattern without a plain
// character (by one element's bytes or a pair of neighbours'); every match a line-by-line search
// finds must still be found, in lines with letters, digits and characters outside ASCII
// (accented, full-width digits and letters) at every place.
TEST(PatternFind, PatternsWithoutAPlainCharacterFindEveryMatchOfALineByLineSearch) {
  const char* const pieces[] = {
      "a", "Z", "7", " ", "x", "(", "\xC3\xA9", "\xEF\xBC\x91", "\xEF\xBC\xA1", "\xC3\x89", "\r\n"};
  const char* const patterns[] = {"[A-Z]#",      "#[A-Z]",   "[!a-z]#", "##",   "?#",
                                  "[a-z][!a-z]", "#*[A-Z]#", "[é]#",    "[A-Z]"};
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    std::string code;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i) {
      code += pieces[random() % std::size(pieces)];
    }
    const auto vbe = IdeBuilder().Project("P").Module("M", code).Build();
    const auto module = vbe->Projects()->Find("P")->Components()->Find("M")->Module();
    for (const char* pattern : patterns) {
      SCOPED_TRACE(std::string(pattern) + " in '" + code + "'");
      // Every match line by line, as (line, column) with columns in characters.
      const LineSearcher searcher(pattern, FindOptions{false, false, true});
      std::vector<std::pair<int, int>> expected;
      for (int n = 1; n <= module->CountOfLines(); ++n) {
        const std::string line = module->Lines(n, 1);
        std::size_t from = 0;
        while (const auto match = searcher.Search(line, from, line.size())) {
          expected.emplace_back(n, static_cast<int>(code::CharCount(line, match->begin)) + 1);
          from = code::ByteOffsetOfChar(line, code::CharCount(line, match->begin) + 1);
        }
      }
      std::vector<std::pair<int, int>> found;
      FindRange range{1, 1, -1, -1};
      while (module->Find(pattern, range, false, false, true)) {
        found.emplace_back(range.startLine, range.startColumn);
        range = {range.startLine, range.startColumn + 1, -1, -1};
      }
      EXPECT_EQ(found, expected);
    }
  }
}

}  // namespace
}  // namespace tessaly::host::memory
