#include "tools/find/designer_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/files/tests/temp_dir.h"
#include "tools/find/find_tool.h"
#include "tools/find/tests/run_find.h"

namespace tessaly::tools {
namespace {

const std::string kExamples = TESSALY_EXAMPLES_DIR;

std::vector<DesignerHit> Search(std::string_view text, const std::string& target,
                                code::FindOptions options = {}) {
  return SearchDescription(text, code::LineSearcher(target, options));
}

constexpr std::string_view kForm =
    "VERSION 5.00\r\n"
    "Begin VB.Form frmOrder \r\n"
    "   Caption         =   \"Order \"\"Total\"\"\"\r\n"
    "   StartUpPosition =   3  'Total Default\r\n"
    "   Begin VB.TextBox txtTotal \r\n"
    "      Text            =   \"total\"\r\n"
    "      BeginProperty Font \r\n"
    "         Name            =   \"Total Sans\"\r\n"
    "      EndProperty\r\n"
    "      Picture         =   \"frmTotal.frx\":0000\r\n"
    "      Tag             =   $\"frmTotal.frx\":0010\r\n"
    "   End\r\n"
    "   Begin VB.Menu mnuTotal \r\n"
    "      Caption         =   \"&Total\"\r\n"
    "   End\r\n"
    "End\r\n"
    "Attribute VB_Name = \"frmOrder\"\r\n"
    "Private Total As Long\r\n";

TEST(DesignerSearch, FindsTheTextInThePropertyValuesOfEveryControl) {
  const std::vector<DesignerHit> hits = Search(kForm, "total");
  std::vector<std::string> found;
  found.reserve(hits.size());
  for (const DesignerHit& hit : hits) {
    found.push_back(hit.of->control + " > " + hit.of->property + " @" + std::to_string(hit.line) +
                    ":" + std::to_string(hit.startColumn) + "-" + std::to_string(hit.endColumn));
  }
  // Not in a value kept in the .frx, not in a comment after a value, not in the code.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "frmOrder > Caption @3:33-38",  // "" is one quote in the value
                       "txtTotal > Text @6:28-33",
                       "txtTotal > Font.Name @8:31-36",
                       "mnuTotal > Caption @14:29-34",
                   }));
  EXPECT_EQ(hits[0].of->value, "\"Order \"\"Total\"\"\"");
}

TEST(DesignerSearch, DeepBlocksCostEachLineItsOwnLength) {
  // 100,000 nested BeginProperty blocks, a property in each, then a control inside them all.
  constexpr int kDepth = 100000;
  std::string form = "Begin VB.Form frmDeep\r\n";
  for (int i = 0; i < kDepth; ++i) {
    form +=
        "BeginProperty P" + std::to_string(i) + "\r\n  Tag = \"" + (i == 2 ? "x" : "y") + "\"\r\n";
  }
  form += "Begin VB.Label lblInner\r\n  Caption = \"Total\"\r\nEnd\r\n";
  for (int i = 0; i < kDepth; ++i) {
    form += "EndProperty\r\n";
  }
  form += "  Caption = \"Total here\"\r\nEnd\r\n";
  const std::vector<DesignerHit> hits = Search(form, "total");
  ASSERT_EQ(hits.size(), 2U);
  EXPECT_EQ(hits[0].of->shown, "lblInner > Caption = \"Total\"");
  EXPECT_EQ(hits[1].of->shown, "frmDeep > Caption = \"Total here\"");
  const std::vector<DesignerHit> tags = Search(form, "x");
  ASSERT_EQ(tags.size(), 1U);
  EXPECT_EQ(tags[0].of->shown, "frmDeep > P0.P1.P2.Tag = \"x\"");

  // Many matches on one long line: each is placed by its own characters.
  const std::string value(20000, 'a');
  const std::vector<DesignerHit> many =
      Search("Begin VB.Form f\r\n  Caption = \"\xC3\xA9" + value + "\"\r\nEnd\r\n", "aa");
  ASSERT_EQ(many.size(), value.size() - 1);
  EXPECT_EQ(many.front().of, many.back().of);  // one copy of the value for all
  EXPECT_EQ(many[0].startColumn, 15);          // after the quote and the two-byte é
  EXPECT_EQ(many.back().endColumn, 15 + static_cast<std::int32_t>(value.size()));
}

TEST(DesignerSearch, TakesTheFindOptionsAndFindsOverlappingMatches) {
  EXPECT_EQ(Search(kForm, "total", {.wholeWord = false, .matchCase = true}).size(), 1U);
  EXPECT_EQ(Search(kForm, "T?tal", {.patternSearch = true}).size(), 4U);
  EXPECT_EQ(Search(kForm, "\"T", {}).size(), 1U);  // the quote in the value, not the closing one
  const std::vector<DesignerHit> overlapping =
      Search("Begin VB.Form f\r\n  Caption = \"aaaa\"\r\nEnd\r\n", "aa");
  ASSERT_EQ(overlapping.size(), 3U);
  EXPECT_EQ(overlapping[2].startColumn, 16);
  EXPECT_TRUE(Search("Begin VB.Form f\r\n  Caption = \"\"\r\nEnd\r\n", "*", {.patternSearch = true})
                  .empty());
}

TEST(DesignerSearch, TheFinderKeepsALongValueOnceForAllItsHits) {
  const host::files::TempDir dir;
  const auto project = dir.Write("Long.vbp", "Type=Exe\r\nForm=Form1.frm\r\nName=\"Long\"\r\n");
  dir.Write("Form1.frm", "VERSION 5.00\r\nBegin VB.Form Form1\r\n   Caption = \"" +
                             std::string(80000, 'a') +
                             "\"\r\nEnd\r\nAttribute VB_Name = \"Form1\"\r\n");
  const Outcome run = Find({"--designers", "--count", "a", project.string()});
  EXPECT_EQ(run.status, kFound) << run.err;
  EXPECT_EQ(run.out, "Long/Form1: 80000\nTotal: 80000\n");
}

TEST(DesignerSearch, TheFinderShowsTheHitsUnderTheirComponentWithTheFileLine) {
  const std::string sample = kExamples + "/Sample.vbg";
  // Off by default: the tree is the tool window's.
  EXPECT_EQ(Find({"Tahoma", sample}).status, kNotFound);
  const Outcome tahoma = Find({"--designers", "Tahoma", sample});
  EXPECT_EQ(tahoma.status, kFound);
  EXPECT_EQ(tahoma.out,
            "1 hits found.\n"
            "Ledger\n"
            "  Forms\n"
            "    frmMain\n"
            "      23:34: lblBalance > Font.Name = \"Tahoma\"\n");
  // Before the component's code hits, which keep their tree; the summary counts both.
  const Outcome balance =
      Find({"--designers", "-w", "-P", "Balance", kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_NE(balance.out.find("    frmMain\n"
                             "      4:34: frmMain > Caption = \"Ledger - Balance\"\n"
                             "      14:28: fraTotals > Caption = \"Balance\"\n"
                             "      cmdPost_Click\n"),
            std::string::npos)
      << balance.out;
  const Outcome plain = Find({"--count", "-w", "Balance", kExamples + "/Ledger/Ledger.vbp"});
  const Outcome both =
      Find({"--count", "--designers", "-w", "Balance", kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_EQ(plain.out.substr(plain.out.rfind("Total: ")), "Total: 8\n") << plain.out;
  EXPECT_EQ(both.out.substr(both.out.rfind("Total: ")), "Total: 10\n") << both.out;
  // Each position points at the match in the file on disk (the sample's descriptions are ASCII).
  const Outcome vimgrep = Find({"--vimgrep", "--designers", "-w", "Balance", sample});
  std::istringstream lines(vimgrep.out);
  int designerHits = 0;
  for (std::string hit; std::getline(lines, hit);) {
    if (hit.find(" > ") == std::string::npos) {
      continue;
    }
    ++designerHits;
    const std::size_t drive = hit.size() > 2 && hit[1] == ':' ? 2 : 0;
    const std::size_t a = hit.find(':', drive);
    const std::size_t b = hit.find(':', a + 1);
    const std::size_t c = hit.find(':', b + 1);
    std::ifstream file(std::filesystem::path(hit.substr(0, a)), std::ios::binary);
    std::string line;
    for (int n = std::stoi(hit.substr(a + 1, b - a - 1)); n > 0 && std::getline(file, line); --n) {
    }
    EXPECT_EQ(line.substr(std::stoul(hit.substr(b + 1, c - b - 1)) - 1, 7), "Balance") << hit;
  }
  EXPECT_EQ(designerHits, 3) << vimgrep.out;

  const Outcome json = Find({"--json", "--designers", "Tahoma", sample});
  EXPECT_NE(json.out.find("{\"kind\": \"designer\", \"key\": \"keyLedger/frmMain/:23:34:40\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("frmMain.frm\", \"fileLine\": 23, \"fileColumn\": 34"),
            std::string::npos);
}

}  // namespace
}  // namespace tessaly::tools
