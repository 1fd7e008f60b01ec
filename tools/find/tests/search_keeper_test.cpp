#include "tools/find/search_keeper.h"

#include <gtest/gtest.h>

#include <string>

#include "code/line_search.h"
#include "host/files/loader.h"
#include "host/files/tests/loaded.h"
#include "host/files/tests/temp_dir.h"

namespace tessaly::tools {
namespace {

using host::files::Load;
using host::files::LoadAll;
using host::files::Loaded;
using host::files::LoadOptions;
using host::files::TempDir;

std::string Module(const std::string& name, const std::string& code) {
  return "Attribute VB_Name = \"" + name + "\"\r\n" + code;
}

// A search's filter keeps, of each module, only what can hold a match; the lines that can are
// decoded as without it, every line keeps its number, and bytes that are not text are still told.
TEST(SearchKeeper, WithACodeFilterOnlyTheLinesThatMayMatchAreKept) {
  TempDir dir;
  dir.Write("F.vbp",
            "Type=Exe\r\nModule=A; A.bas\r\nModule=B; B.bas\r\nModule=U; U.bas\r\n"
            "Module=C; C.bas\r\nModule=D; D.bas\r\nModule=E; E.bas\r\nName=\"F\"\r\n");
  dir.Write("A.bas",
            Module("A", "Sub Caf\xE9()\r\n  x = \"Total \xC4\"\r\nEnd Sub\r\n' total\r\n"));
  dir.Write("B.bas", Module("B", "Sub B()\r\n  y = \"\xE9\"\r\nEnd Sub\r\n"));
  dir.Write("U.bas", "\xEF\xBB\xBF" + Module("U", "' a\xFF b\r\n' c \xC3\xA9\r\n"));
  // Member Attribute lines are hidden from the code: "total" and a byte that is not UTF-8 count
  // only outside them.
  const std::string bom = "\xEF\xBB\xBF";
  dir.Write("C.bas", bom + Module("C",
                                  "Sub C()\r\nAttribute C.VB_Description = \"total \xFF\"\r\n"
                                  "End Sub\r\n"));
  dir.Write("D.bas",
            bom + Module("D", "Sub D()\r\nAttribute D.VB_Description = \"\xFF\"\r\nEnd Sub\r\n"));
  dir.Write("E.bas", bom + Module("E", "Sub E()\r\n  z = \"\xFF\"\r\nEnd Sub\r\n"));
  const code::LineSearcher searcher("total", {});
  const auto component = [](const Loaded& loaded, const std::string& name) {
    return loaded.model->Projects()->Find("F")->Components()->Find(name);
  };

  const Loaded whole = Load(dir.Path() / "F.vbp");
  for (const bool linesOnly : {false, true}) {
    SCOPED_TRACE(linesOnly);
    const SearchKeeper keeper(searcher, "Windows-1252", {.candidateLinesOnly = linesOnly});
    const Loaded filtered = LoadAll({dir.Path() / "F.vbp"}, LoadOptions{.keeper = &keeper});
    EXPECT_EQ(filtered.warnings, whole.warnings);
    // U's and E's one byte that is not UTF-8.
    ASSERT_EQ(filtered.warnings.size(), 2U);
    const auto a = component(filtered, "A")->Module();
    ASSERT_EQ(a->CountOfLines(), 4);
    EXPECT_EQ(a->Lines(2, 1), "  x = \"Total Ä\"");
    EXPECT_EQ(a->Lines(4, 1), "' total");
    EXPECT_EQ(a->Lines(1, 1), linesOnly ? "" : "Sub Café()");
    // B, U and the others hold no "total" in their code: kept without it.
    for (const char* name : {"B", "U", "C", "D", "E"}) {
      EXPECT_EQ(component(filtered, name)->Module()->CountOfLines(), 0) << name;
    }
  }
}

// A pattern without a plain character is looked for by the bytes of its classes: in Windows-1252
// only the characters a class takes count ("É" is no letter of [A-Z]), in UTF-8 every byte of a
// character outside ASCII may be one (the full-width digit of "a１").
TEST(SearchKeeper, APatternsFilterKnowsTheCodePageOfTheModule) {
  TempDir dir;
  dir.Write("P.vbp", "Type=Exe\r\nModule=A; A.bas\r\nModule=U; U.bas\r\nName=\"P\"\r\n");
  dir.Write("A.bas", Module("A",
                            "Sub Caf\xE9()\r\n  t\xC9"
                            "1 = 0\r\n  v2 = 0\r\nEnd Sub\r\n"));
  dir.Write("U.bas", "\xEF\xBB\xBF" + Module("U", "' a\xEF\xBC\x91\r\n' none\r\n"));
  const code::LineSearcher searcher("[A-Z]#", {.patternSearch = true});
  const SearchKeeper keeper(searcher, "Windows-1252", {.candidateLinesOnly = true});
  const Loaded filtered = LoadAll({dir.Path() / "P.vbp"}, LoadOptions{.keeper = &keeper});
  const auto module = [&](const std::string& name) {
    return filtered.model->Projects()->Find("P")->Components()->Find(name)->Module();
  };
  ASSERT_EQ(module("A")->CountOfLines(), 4);
  EXPECT_EQ(module("A")->Lines(1, 4), "\r\n\r\n  v2 = 0\r\n");
  ASSERT_EQ(module("U")->CountOfLines(), 2);
  EXPECT_EQ(module("U")->Lines(1, 1), "' a１");
}

}  // namespace
}  // namespace tessaly::tools
