/*
 * Drives the result tree's menu commands through a whole document on an in-memory IDE and compares
 * what reaches the recording platform: clipboard text and redraw calls. The tests build one sample
 * with five hits for "total", search it where results are needed, select a node and run a command.
 * Selection and results persist between steps, so the order within a test matters.
 */
#include "finder/tree_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "finder/tests/finder_fixture.h"
#include "finder/udui.h"

namespace tessaly::finder {
namespace {

using host::memory::IdeBuilder;
using testing::Block;

class TreeMenuTest : public ::testing::Test, public testing::FinderFixture {
 protected:
  udUI& OpenSample() {
    udUI& ui = Open(IdeBuilder()
                        .Project("P")
                        .Module("M", "Dim total\r\n    total = total + 1\r\n' total")
                        .Form("F", "Caption = total")
                        .Build());
    return ui;
  }
  search::Node& Item(const char* key) { return document->TreeView1().Nodes().Item(key); }
  bool Enabled(TreeCommand command) const { return document->TreeCommandEnabled(command); }
};

TEST_F(TreeMenuTest, ACommandIsEnabledOnlyWhenItHasSomethingToWorkOn) {
  udUI& ui = OpenSample();
  struct Case {
    const char* situation;
    const char* selectedKey;  // nullptr: nothing selected
    bool searched;
    bool copy, copyAll, expandCollapse;
  };
  const Case cases[] = {
      {"empty tree", nullptr, false, false, false, false},
      {"results, nothing selected", nullptr, true, false, true, false},
      {"a hit selected", "keyP/M/2/5/2/10", true, true, true, false},
      {"a component selected", "keyP/M", true, true, true, true},
  };
  // The cases share one document, so the empty tree has to come first; once a case has searched,
  // the tree stays filled. A hit has no children, which is why it allows copying but not
  // expanding.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    if (c.searched) {
      SearchFor("total");
    }
    ui.TreeView1().Select(c.selectedKey != nullptr ? &Item(c.selectedKey) : nullptr);
    EXPECT_EQ(Enabled(TreeCommand::Copy), c.copy);
    EXPECT_EQ(Enabled(TreeCommand::CopyAllResults), c.copyAll);
    EXPECT_EQ(Enabled(TreeCommand::ExpandAll), c.expandCollapse);
    EXPECT_EQ(Enabled(TreeCommand::CollapseAll), c.expandCollapse);
  }
}

TEST_F(TreeMenuTest, CopyTakesTheSelectedNodesTextAndAHitsLine) {
  udUI& ui = OpenSample();
  SearchFor("total");
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"keyP/M/2/5/2/10", "total = total + 1"},  // the line without its leading spaces
      {"keyP/M/3/3/3/8", "' total"},
      {"keyP/M", "M"},
      {"keyGroupP/0", "Forms"},
  };
  for (const auto& c : cases) {
    ui.TreeView1().Select(&Item(c.key));
    ui.RunTreeCommand(TreeCommand::Copy);
    EXPECT_EQ(platform->clipboard, c.text) << c.key;
  }
  // The root is the summary line. It counts one hit in "Dim total", two in the assignment, one in
  // the comment and one in the form's caption.
  ui.TreeView1().Select(ui.TreeView1().Nodes().Root());
  ui.RunTreeCommand(TreeCommand::Copy);
  EXPECT_EQ(platform->clipboard, "5 hits found.");
}

TEST_F(TreeMenuTest, CopyAllResultsIsTheTreeAsTessalyFindPrintsIt) {
  udUI& ui = OpenSample();
  ui.chShowProcedures().Click();
  SearchFor("total");
  ui.RunTreeCommand(TreeCommand::CopyAllResults);
  EXPECT_EQ(platform->clipboard, Block(R"--(
5 hits found.
P
  Modules
    M
      1:5: Dim total
      2:5: total = total + 1
      2:13: total = total + 1
      3:3: ' total
  Forms
    F
      1:11: Caption = total
)--"));
}

TEST_F(TreeMenuTest, CommandsWithNothingToWorkOnChangeNothing) {
  udUI& ui = OpenSample();
  ui.RunTreeCommand(TreeCommand::CopyAllResults);
  ui.RunTreeCommand(TreeCommand::Copy);
  ui.RunTreeCommand(TreeCommand::ExpandAll);
  // An expand that got past the enabled check would have logged a redraw pair here, even with
  // nothing selected.
  EXPECT_TRUE(platform->calls.empty());
  EXPECT_EQ(platform->clipboard, "");
}

TEST_F(TreeMenuTest, ExpandAllAndCollapseAllWalkTheSelectedBranch) {
  udUI& ui = OpenSample();
  SearchFor("total");
  ui.TreeView1().Select(&Item("keyP"));
  // Drops the pointer calls the search logged, so that the comparison below sees the redraw pair
  // alone.
  platform->calls.clear();
  ui.RunTreeCommand(TreeCommand::ExpandAll);
  EXPECT_TRUE(Item("keyP/M").Expanded());
  EXPECT_TRUE(Item("keyGroupP/0").Expanded());
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"Redraw off 119", "Redraw on 119"}));
  EXPECT_TRUE(ui.TreeView1().HasFocus());
  ui.RunTreeCommand(TreeCommand::CollapseAll);
  EXPECT_FALSE(Item("keyP").Expanded());
  EXPECT_FALSE(Item("keyP/M").Expanded());
}

TEST_F(TreeMenuTest, AClipboardFailureReachesTheCaller) {
  struct BusyClipboard : host::memory::RecordingPlatform {
    void SetClipboardText(const std::string& /*text*/) override {
      throw base::Error("The clipboard is in use by another program");
    }
  };
  // The document keeps the platform passed to its constructor, so the replacement has to be in
  // place before it is opened.
  platform = std::make_shared<BusyClipboard>();
  udUI& ui = OpenSample();
  SearchFor("total");
  EXPECT_THROW(ui.RunTreeCommand(TreeCommand::CopyAllResults), base::Error);
}

}  // namespace
}  // namespace tessaly::finder
