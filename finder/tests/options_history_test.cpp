// The four toggles and the search history, as the user meets them in the window and as the store
// keeps them between windows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finder/tests/finder_fixture.h"
#include "finder/udui.h"

namespace tessaly::finder {
namespace {

using host::memory::OneModule;
using Pairs = host::SettingPairs;

class OptionsTest : public ::testing::Test, public testing::FinderFixture {
 protected:
  std::vector<std::int32_t> States() {
    return {document->chWholeWord().Value(), document->chMatchCase().Value(),
            document->chPatternSearch().Value(), document->chShowProcedures().Value()};
  }
};

TEST_F(OptionsTest, AClickStoresTheNewStateAtOnceAndFocusesTheSearchBox) {
  udUI& ui = Open(OneModule("x"));
  ui.TreeView1().SetFocus();
  ui.chMatchCase().Click();
  EXPECT_EQ(Stored("Settings"), (Pairs{{"Match Case", "1"}}));
  EXPECT_TRUE(ui.Combo1().HasFocus());
  ui.TreeView1().SetFocus();
  ui.chMatchCase().Click();
  EXPECT_EQ(Stored("Settings"), (Pairs{{"Match Case", "0"}}));
  EXPECT_TRUE(ui.Combo1().HasFocus());

  const struct {
    ToggleButton& toggle;
    const char* key;
  } toggles[] = {{ui.chWholeWord(), "Whole Word"},
                 {ui.chPatternSearch(), "Pattern Search"},
                 {ui.chShowProcedures(), "Show Procedures"}};
  for (const auto& t : toggles) {
    t.toggle.Click();
    EXPECT_EQ(settings->store.ReadSetting("Tessaly", "Settings", t.key, "?"), "1") << t.key;
  }

  // With the box hidden the click still stores the state.
  ui.Combo1().SetVisible(false);
  ui.chWholeWord().Click();
  EXPECT_EQ(settings->store.ReadSetting("Tessaly", "Settings", "Whole Word", "?"), "0");
}

TEST_F(OptionsTest, AClickLeavesTheTextTheHistoryAndTheTreeAlone) {
  udUI& ui = Open(OneModule("abc"));
  SearchFor("ABC");
  const std::string tree = Outline();
  ui.chMatchCase().Click();
  EXPECT_EQ(Outline(), tree);
  EXPECT_EQ(ui.Combo1().Text(), "ABC");
  EXPECT_EQ(ui.Combo1().Entries(), std::vector<std::string>{"ABC"});
  // Only the next search shows the effect.
  PressEnter();
  EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "Search String Not Found");
}

TEST_F(OptionsTest, LoadingReadsEachStoredStateAndAnythingElseStartsOff) {
  const struct {
    const char* stored;
    std::int32_t state;
  } cases[] = {{"0", 0},   {"1", 1},  {"2", 2},    {"3", 0},
               {"-1", 0},  {"", 0},   {"x", 0},    {" 1", 0},
               {"1.0", 0}, {"01", 0}, {"True", 0}, {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    settings = std::make_shared<testing::RefusingStore>();
    settings->store.WriteSetting("Tessaly", "Settings", "Pattern Search", c.stored);
    Open(OneModule("x"));
    EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 0, c.state, 0}));
    EXPECT_EQ(Stored("Settings"), (Pairs{{"Pattern Search", c.stored}}));  // loading only reads
  }
}

TEST_F(OptionsTest, WithoutASectionAllStartOffAndNoSectionIsMade) {
  Open(OneModule("x"));
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_FALSE(settings->store.HasSection("Tessaly", "Settings"));

  settings->store.WriteSetting("Tessaly", "Settings", "Show Procedures", "1");
  Open(OneModule("x"));
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST_F(OptionsTest, TheThirdStateSearchesAsOff) {
  settings->store.WriteSetting("Tessaly", "Settings", "Match Case", "2");
  settings->store.WriteSetting("Tessaly", "Settings", "Show Procedures", "2");
  udUI& ui = Open(OneModule("Sub A()\r\nabc\r\nEnd Sub"));
  SearchFor("ABC");
  EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "1 hits found.");         // case ignored
  EXPECT_EQ(ui.TreeView1().Nodes().Find("keyProject1/Module1/A"), nullptr);  // no procedures

  // A click from the third state turns the toggle on.
  ui.chMatchCase().Click();
  EXPECT_EQ(ui.chMatchCase().Value(), 1);
  PressEnter();
  EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "Search String Not Found");
}

class HistoryTest : public OptionsTest {
 protected:
  void StoreHistory(const std::vector<std::string>& entries) {
    for (const auto& e : entries) {
      settings->store.WriteSetting("Tessaly", "Recent Search", e, e);
    }
  }
  static Pairs AsPairs(const std::vector<std::string>& entries) {
    Pairs pairs;
    for (const auto& e : entries) {
      pairs.emplace_back(e, e);
    }
    return pairs;
  }
};

TEST_F(HistoryTest, TheStoredHistoryComesBackInOrder) {
  udUI& ui = Open(OneModule("x"));
  EXPECT_TRUE(ui.Combo1().Entries().empty());

  StoreHistory({"x", "abc", "y"});
  Open(OneModule("x"));
  EXPECT_EQ(document->Combo1().Entries(), (std::vector<std::string>{"x", "abc", "y"}));
  EXPECT_EQ(document->Combo1().Text(), "");
}

TEST_F(HistoryTest, ASearchMovesItsTextToTheTopAndRewritesTheStore) {
  StoreHistory({"x", "abc", "y"});
  udUI& ui = Open(OneModule("abc ABC"));
  SearchFor("abc");
  EXPECT_EQ(ui.Combo1().Entries(), (std::vector<std::string>{"abc", "x", "y"}));
  EXPECT_EQ(Stored("Recent Search"), AsPairs({"abc", "x", "y"}));
  EXPECT_EQ(ui.Combo1().ListIndex(), 0);
  EXPECT_EQ(ui.Combo1().Text(), "abc");

  // Letter case makes another entry; the same text again only moves it to the top, and the
  // search still runs with that text though the history update empties the box meanwhile.
  SearchFor("ABC");
  EXPECT_EQ(ui.Combo1().Entries(), (std::vector<std::string>{"ABC", "abc", "x", "y"}));
  PressEnter();
  EXPECT_EQ(ui.Combo1().Entries(), (std::vector<std::string>{"ABC", "abc", "x", "y"}));
  EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "2 hits found.");
  EXPECT_EQ(Stored("Recent Search"), AsPairs({"ABC", "abc", "x", "y"}));
}

TEST_F(HistoryTest, TwelveSearchesKeepTwelveInTheListAndTenInTheStore) {
  udUI& ui = Open(OneModule("x"));
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) {
    SearchFor("text" + std::to_string(i));
    expected.insert(expected.begin(), "text" + std::to_string(i));
  }
  EXPECT_EQ(ui.Combo1().Entries(), expected);
  const std::vector<std::string> ten(expected.begin(), expected.begin() + 10);
  EXPECT_EQ(Stored("Recent Search"), AsPairs(ten));
  Open(OneModule("x"));
  EXPECT_EQ(document->Combo1().Entries(), ten);
}

TEST_F(HistoryTest, ClearHistoryKeepsTheTextAndTheTreeAndRemovesTheSection) {
  udUI& ui = Open(OneModule("foo"));
  SearchFor("bar");
  SearchFor("foo");
  const std::string tree = Outline();
  ui.TreeView1().SetFocus();
  ui.cmdClearHistory().Click();
  EXPECT_TRUE(ui.Combo1().Entries().empty());
  EXPECT_EQ(ui.Combo1().Text(), "foo");
  EXPECT_EQ(Outline(), tree);
  EXPECT_FALSE(settings->store.HasSection("Tessaly", "Recent Search"));
  EXPECT_TRUE(ui.Combo1().HasFocus());
  EXPECT_FALSE(ui.bClearingHistory());

  // Twice in a row, with no section left, is no failure; later text changes clear again.
  ui.cmdClearHistory().Click();
  ui.Combo1().Type("x");
  EXPECT_EQ(ui.TreeView1().Nodes().Count(), 0);
}

TEST_F(HistoryTest, TextsTheStoreTreatsSpeciallyStillSearchAndLoseNothing) {
  const std::string texts[] = {
      "tmpKey",        "tmpSetting", std::string(5000, 'a'), std::string("a\x01") + "b",
      "Recent Search", "a\\b"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    settings = std::make_shared<testing::RefusingStore>();
    StoreHistory({"one", "two"});
    udUI& ui = Open(OneModule(text + " here"));
    ui.Combo1().EditText(text);
    PressEnter();
    EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "1 hits found.");
    EXPECT_EQ(ui.Combo1().Entries(), (std::vector<std::string>{text, "one", "two"}));
    EXPECT_EQ(Stored("Recent Search"), AsPairs({text, "one", "two"}));
    Open(OneModule("x"));
    EXPECT_EQ(document->Combo1().Entries(), (std::vector<std::string>{text, "one", "two"}));
  }
}

TEST_F(HistoryTest, AnEntryTheStoreRefusesStaysInTheListAndTheNextTakesItsPlace) {
  std::vector<std::string> earlier;
  for (int i = 1; i <= 10; ++i) {
    earlier.push_back("e" + std::to_string(i));
  }
  StoreHistory(earlier);
  settings->refuse = [](const std::string& section, const std::string& key) {
    return section == "Recent Search" && key.size() > 100;
  };
  const std::string tooLong(200, 'x');
  udUI& ui = Open(OneModule(tooLong));
  ui.Combo1().EditText(tooLong);
  PressEnter();
  EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "1 hits found.");
  EXPECT_EQ(ui.Combo1().Entries().front(), tooLong);
  EXPECT_EQ(ui.Combo1().ListCount(), 11);
  EXPECT_EQ(Stored("Recent Search"), AsPairs(earlier));
}

TEST_F(HistoryTest, AStrayMarkerInTheStoreIsNoEntry) {
  settings->store.WriteSetting("Tessaly", "Recent Search", "one", "one");
  settings->store.WriteSetting("Tessaly", "Recent Search", "tmpKey", "tmpSetting");
  Open(OneModule("x"));
  EXPECT_EQ(document->Combo1().Entries(), std::vector<std::string>{"one"});
}

TEST_F(HistoryTest, AHistoryThatCannotBeReadIsEmptyAndTheWindowStillOpens) {
  StoreHistory({"one", "two"});
  settings->store.WriteSetting("Tessaly", "Settings", "Match Case", "1");
  settings->unreadable = true;  // another program is rewriting it, say
  udUI& ui = Open(OneModule("x"));
  EXPECT_TRUE(ui.Combo1().Entries().empty());
  EXPECT_EQ(ui.chMatchCase().Value(), 1);  // what comes after the history is read all the same
  settings->unreadable = false;
  SearchFor("x");
  EXPECT_EQ(Stored("Recent Search"), AsPairs({"x"}));
}

TEST_F(HistoryTest, AStoreThatFailsAltogetherStopsTheSearchWithItsDescription) {
  settings->refuse = [](const std::string& section, const std::string&) {
    return section == "Recent Search";
  };
  udUI& ui = Open(OneModule("x"));
  ui.Combo1().Type("x");
  EXPECT_THROW(PressEnter(), base::Error);
  EXPECT_EQ(platform->pointer, host::MousePointer::Default);
  EXPECT_EQ(ui.Combo1().Entries(), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace tessaly::finder
