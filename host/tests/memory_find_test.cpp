#include <gtest/gtest.h>

#include "base/error.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/failing_ide.h"
#include "host/tests/find_support.h"

namespace tessaly::host::memory {
namespace {

struct FindCase {
  const char* name;
  std::string code;
  std::string target;
  FindRange range;
  bool matchCase;
  bool found;
  FindRange expected;
};

class FindProtocol : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindProtocol, SetsTheFourPositionsToTheMatch) {
  const FindCase& c = GetParam();
  auto vbe = OneModule(c.code);
  auto module = Module1(*vbe);
  FindRange range = c.range;
  const bool found = module->Find(c.target, range, false, c.matchCase, false);
  EXPECT_EQ(found, c.found);
  if (c.found) {
    EXPECT_EQ(range, c.expected);
  }
}

const std::string kTwoLines = "Dim abc\r\nx = abc + abcabc";

INSTANTIATE_TEST_SUITE_P(
    Cases, FindProtocol,
    ::testing::Values(
        FindCase{
            "FirstMatchFromTheStart", kTwoLines, "abc", {1, 1, -1, -1}, true, true, {1, 5, 1, 8}},
        FindCase{"StartColumnSkipsEarlierMatches",
                 kTwoLines,
                 "abc",
                 {1, 6, -1, -1},
                 true,
                 true,
                 {2, 5, 2, 8}},
        FindCase{
            "SecondMatchOnOneLine", kTwoLines, "abc", {2, 6, -1, -1}, true, true, {2, 11, 2, 14}},
        FindCase{"AdjacentMatch", kTwoLines, "abc", {2, 12, -1, -1}, true, true, {2, 14, 2, 17}},
        FindCase{"OverlappingMatchesOneColumnApart",
                 "aaaa",
                 "aa",
                 {1, 2, -1, -1},
                 true,
                 true,
                 {1, 2, 1, 4}},
        FindCase{
            "MatchAtTheLastColumn", "x = abc", "abc", {1, 1, -1, -1}, true, true, {1, 5, 1, 8}},
        FindCase{"StartColumnBeyondTheLineGoesToTheNextLine",
                 kTwoLines,
                 "abc",
                 {1, 40, -1, -1},
                 true,
                 true,
                 {2, 5, 2, 8}},
        FindCase{"NoMatchAfterTheLast", kTwoLines, "abc", {2, 15, -1, -1}, true, false, {}},
        FindCase{"EndColumnIsInclusive", kTwoLines, "abc", {1, 1, 1, 7}, true, true, {1, 5, 1, 8}},
        FindCase{"EndColumnCutsTheMatchOff", kTwoLines, "abc", {1, 1, 1, 6}, true, false, {}},
        FindCase{"EndLineStopsTheSearch", kTwoLines, "x =", {1, 1, 1, -1}, true, false, {}},
        FindCase{"EndLineWithEndColumnOfMinusOneTakesTheWholeLine",
                 kTwoLines,
                 "abcabc",
                 {2, 1, 2, -1},
                 true,
                 true,
                 {2, 11, 2, 17}},
        FindCase{"MatchCaseRefusesOtherCase", kTwoLines, "ABC", {1, 1, -1, -1}, true, false, {}},
        FindCase{
            "MatchCaseOffFoldsAscii", kTwoLines, "ABC", {1, 1, -1, -1}, false, true, {1, 5, 1, 8}},
        FindCase{"MatchCaseOffFoldsLatin1",
                 "' Ärger über Öl",
                 "äRGER",
                 {1, 1, -1, -1},
                 false,
                 true,
                 {1, 3, 1, 8}},
        FindCase{"ColumnsCountCharactersNotBytes",
                 "s = \"Größe\" & x",
                 "x",
                 {1, 1, -1, -1},
                 true,
                 true,
                 {1, 15, 1, 16}},
        FindCase{"EmptyModule", "", "a", {1, 1, -1, -1}, false, false, {}},
        FindCase{"BareLineFeeds", "a\nb\nabc", "b", {2, 2, -1, -1}, true, true, {3, 2, 3, 3}},
        FindCase{"SpacesAreText", "a  b", "  ", {1, 1, -1, -1}, true, true, {1, 2, 1, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Find, RepeatedOneColumnRightFindsEveryStartOnce) {
  auto vbe = OneModule("aaaa\r\nbaab");
  auto module = Module1(*vbe);
  const std::vector<FindRange> hits = AllMatches(*module, "aa", false, false, false);
  EXPECT_EQ(hits, (std::vector<FindRange>{{1, 1, 1, 3}, {1, 2, 1, 4}, {1, 3, 1, 5}, {2, 2, 2, 4}}));
}

TEST(Find, MatchCaseWithPatternSearchIsRefused) {
  auto vbe = OneModule("abc");
  auto module = Module1(*vbe);
  FindRange range;
  EXPECT_THROW(module->Find("a*", range, false, true, true), base::Error);
}

TEST(Find, ReportsInjectedHostFailureWithItsDescription) {
  auto vbe = std::make_shared<FailingVbe>(OneModule("abc"));
  auto module = Module1(*vbe);
  vbe->Failures().FailOn("CodeModule.Find", "Method 'Find' of object '_CodeModule' failed");
  FindRange range;
  try {
    module->Find("a", range, false, false, false);
    FAIL() << "Find should have failed";
  } catch (const base::Error& error) {
    EXPECT_EQ(error.Description(), "Method 'Find' of object '_CodeModule' failed");
  }
}

TEST(Lines, JoinsWithCrLfWithoutATrailingOne) {
  auto vbe = OneModule("one\r\ntwo\nthree\r\n");
  auto module = Module1(*vbe);
  EXPECT_EQ(module->Lines(1, 1), "one");
  EXPECT_EQ(module->Lines(2, 2), "two\r\nthree");
  EXPECT_THROW(module->Lines(4, 1), base::Error);
  EXPECT_THROW(module->Lines(0, 1), base::Error);
}

TEST(ProcOfLine, AnswersFromTheModulesProcedureSpans) {
  auto vbe =
      IdeBuilder()
          .Project("Project1")
          .Module("Module1", "Dim x\r\n\r\nSub A()\r\nEnd Sub\r\nProperty Get P()\r\nEnd Property")
          .Procedure("A", 2, 4)
          .Procedure("P", 5, 6, ProcKind::Get)
          .Build();
  auto module = Module1(*vbe);
  ProcKind kind = ProcKind::Proc;
  EXPECT_EQ(module->ProcOfLine(1, kind), "");
  EXPECT_EQ(module->ProcOfLine(2, kind), "A");
  EXPECT_EQ(module->ProcOfLine(4, kind), "A");
  EXPECT_EQ(module->ProcOfLine(6, kind), "P");
  EXPECT_EQ(kind, ProcKind::Get);
  EXPECT_THROW(module->ProcOfLine(7, kind), base::Error);
}

}  // namespace
}  // namespace tessaly::host::memory
