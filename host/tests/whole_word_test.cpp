#include <gtest/gtest.h>

#include <string>

#include "code/line_search.h"
#include "host/memory/testing/builder.h"
#include "host/tests/find_support.h"

namespace tessaly::host::memory {
namespace {

struct WholeWordCase {
  const char* target;
  bool pattern;
  const char* line;
  const char* found;  // the text found, or "-"
};

class WholeWord : public ::testing::TestWithParam<WholeWordCase> {};

TEST_P(WholeWord, MatchesOnlyWithoutWordCharactersAroundTheMatch) {
  const WholeWordCase& c = GetParam();
  const std::string_view line = c.line;
  const LineSearcher searcher(c.target, FindOptions{true, false, c.pattern});
  const auto match = searcher.Search(line, 0, line.size());
  const std::string found =
      match ? std::string(line.substr(match->begin, match->end - match->begin)) : "-";
  EXPECT_EQ(found, c.found) << c.target << " in " << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WholeWord,
    ::testing::Values(
        WholeWordCase{"x", false, "x", "x"},                     // the line's ends are boundaries
        WholeWordCase{"sum", false, "total = sum + 1", "sum"},   // blanks and operators
        WholeWordCase{"sum", false, "subtotal = summary", "-"},  // letters around
        WholeWordCase{"sum", false, "sum_1 = sum1", "-"},        // "_" and digits are word chars
        WholeWordCase{"sum", false, "sum_1 = sum1 + sum", "sum"},
        WholeWordCase{"Name", false, "obj.Name(1)", "Name"},  // "." and "(" are not
        WholeWordCase{"s", false, "\"s\" & s$", "s"},         // quotes and type characters
        WholeWordCase{"x", false, "éx xé x", "x"},            // accented letters are letters
        WholeWordCase{"値", false, "値段 = 値", "値"},        // so are CJK characters
        WholeWordCase{"a", false,
                      "\xE3\x80\x80"
                      "a",
                      "a"},                           // the ideographic space is none
        WholeWordCase{"SUM", false, "sum", "sum"},    // case still ignored
        WholeWordCase{"x.", false, "x.y x. ", "x."},  // the boundary is outside
        // With a pattern, whole word applies to the match the pattern makes.
        WholeWordCase{"s#", true, "s12 s3", "s3"},
        WholeWordCase{"a*b", true, "abx ab", "abx ab"},  // the shortest run that ends a word
        WholeWordCase{"a*b", true, "xab ab", "ab"}, WholeWordCase{"*b", true, "xb", "xb"},
        WholeWordCase{"a*", true, "ba ab", "ab"}, WholeWordCase{"a?", true, "abc ab", "ab"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(WholeWordFind, FindsEachWholeOccurrenceOnceThroughTheFindProtocol) {
  auto vbe = OneModule("Dim i, ix, i_\r\nFor i = 1 To n: i = i + 1");
  auto module = Module1(*vbe);
  const std::vector<FindRange> hits = AllMatches(*module, "I", true, false, false);
  EXPECT_EQ(hits,
            (std::vector<FindRange>{{1, 5, 1, 6}, {2, 5, 2, 6}, {2, 17, 2, 18}, {2, 21, 2, 22}}));
  FindRange range;
  EXPECT_FALSE(module->Find("I", range, true, true, false));  // with match case
  range = FindRange{};
  ASSERT_TRUE(module->Find("i", range, true, true, false));
  EXPECT_EQ(range, (FindRange{1, 5, 1, 6}));
}

TEST(WholeWordFind, TheBoundaryLooksPastTheSearchedRange) {
  // A word cut off by the start or end column is still part of a longer word.
  auto vbe = OneModule("abc abc");
  auto module = Module1(*vbe);
  FindRange range{1, 2, 1, -1};
  ASSERT_TRUE(module->Find("bc", range, false, false, false));
  range = FindRange{1, 2, 1, -1};
  EXPECT_FALSE(module->Find("bc", range, true, false, false));
  range = FindRange{1, 1, 1, 2};
  EXPECT_FALSE(module->Find("ab", range, true, false, false));
}

}  // namespace
}  // namespace tessaly::host::memory
