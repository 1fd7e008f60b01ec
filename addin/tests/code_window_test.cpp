// "Find with Orvik Code Finder" in the code window's context menu: the item's life with the
// connection, and what a click searches for.

#include <gtest/gtest.h>

#include <string>

#include "addin/code_window_text.h"
#include "addin_fixture.h"

namespace tessaly::addin::testing {
namespace {

using host::FindRange;
using host::memory::MemoryCodeModule;

// An IDE whose code window has its context menu, with code to search.
struct CodeWindowFixture : AddInFixture {
  CodeWindowFixture()
      : AddInFixture(IdeBuilder()
                         .Project("Project1")
                         .Module("Module1",
                                 "Dim m_Total As Long\r\nSub Add(x)\r\n    m_Total = m_Total + "
                                 "x\r\nEnd Sub")
                         .Module("Module2", "' the total\r\nDebug.Print m_Total")
                         .AddIn("Tessaly.Connect")) {
    // OnConnection looks this bar up by name, so it must exist before a test connects.
    vbe->Bars()->AddBar("Code Window");
  }

  std::vector<std::shared_ptr<MemoryCommandBarControl>> CodeWindowItems() const {
    return vbe->Bars()->Find("Code Window")->ControlList()->All();
  }
  // Project and module must be among those the constructor built, since the results of Find are
  // used without a check.
  MemoryCodeModule& Module(const std::string& name) const {
    return *vbe->Projects()->Find("Project1")->Components()->Find(name)->Module();
  }
  // The user works in the module's code pane with this selection (an empty one: the caret).
  void WorkIn(const std::string& name, const FindRange& selection) const {
    Module(name).CodePane();
    const auto& pane = PaneOf(Module(name));
    pane->SelectByUser(selection);
    // CodeWindowItem_Click asks the IDE for its active pane, so the selection counts only once
    // this pane is the active one.
    vbe->SetActiveCodePane(pane);
  }
  // A failed ASSERT here leaves only this helper; the calling test runs on.
  void ClickFind() const {
    ASSERT_EQ(CodeWindowItems().size(), 1U);
    Click(CodeWindowItems()[0]);
  }
};

TEST(CodeWindowItem, ComesWithTheConnectionAndGoesWithTheDisconnection) {
  CodeWindowFixture ide;
  ide.ConnectWithMode(1);
  ASSERT_EQ(ide.CodeWindowItems().size(), 1U);
  EXPECT_EQ(ide.CodeWindowItems()[0]->Caption(), "Find with Orvik Code Finder");
  EXPECT_EQ(ide.CodeWindowItems()[0]->ControlType(), 1);
  // A second connection leaves one item, not two.
  ide.ConnectWithMode(0);
  // AddCodeWindowItem deletes the item it still holds before it adds the new one.
  EXPECT_EQ(ide.CodeWindowItems().size(), 1U);
  ide.connect->OnDisconnection(1, {});
  EXPECT_TRUE(ide.CodeWindowItems().empty());
  EXPECT_EQ(ide.MenuItems().size(), 0U);
  EXPECT_TRUE(ide.MessageBoxes().empty());
}

// AddToCommandBar returns nullptr for the unknown bar and AddCodeWindowItem stops there, so the
// ordinary menu item is the only one added.
TEST(CodeWindowItem, AHostWithoutTheCodeWindowsMenuGetsNoItemAndNoMessage) {
  AddInFixture ide;  // its IDE has the Add-Ins bar alone
  ide.ConnectWithMode(0);
  EXPECT_EQ(ide.MenuItems().size(), 1U);
  EXPECT_TRUE(ide.MessageBoxes().empty());
  ide.connect->OnDisconnection(1, {});
}

TEST(CodeWindowItem, AClickSearchesTheSelectionOrTheWordAtTheCaretAsEnterWould) {
  const struct {
    const char* situation;
    const char* module;
    FindRange selection;
    const char* searched;
    const char* summary;
  } cases[] = {
      {"a selection", "Module1", {3, 15, 3, 22}, "m_Total", "4 hits found."},
      {"a selection inside a word", "Module1", {3, 7, 3, 12}, "Total", "5 hits found."},
      {"the caret inside a word", "Module1", {2, 6, 2, 6}, "Add", "1 hits found."},
      {"the caret right after a word", "Module2", {1, 12, 1, 12}, "total", "5 hits found."},
      {"a selection over two lines",
       "Module1",
       {3, 5, 4, 2},
       "m_Total = m_Total + x",
       "1 hits found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    // A new IDE for each case keeps the search history and the result tree of one case out of the
    // next.
    CodeWindowFixture ide;
    ide.ConnectWithMode(0);
    ide.WorkIn(c.module, c.selection);
    ide.ClickFind();
    // Document() is null until a tool window exists, so the test must stop here if none was made.
    ASSERT_TRUE(ide.WindowShown());
    const auto document = ide.Document();
    EXPECT_EQ(document->Combo1().Text(), c.searched);
    ASSERT_NE(document->TreeView1().Nodes().Root(), nullptr);
    EXPECT_EQ(document->TreeView1().Nodes().Root()->Text(), c.summary);
    EXPECT_TRUE(document->TreeView1().HasFocus());
    EXPECT_EQ(document->Combo1().Entries().front(), c.searched);  // into the history, as Enter
    ide.connect->OnDisconnection(1, {});
  }
}

TEST(CodeWindowItem, WithoutAWordToSearchTheWindowOnlyShows) {
  const struct {
    const char* situation;
    bool pane;
    FindRange caret;
  } cases[] = {
      {"no code pane open", false, {}},
      {"the caret between blanks", true, {3, 2, 3, 2}},
      {"the caret on an empty line", true, {5, 1, 5, 1}},  // past the last line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    CodeWindowFixture ide;
    ide.ConnectWithMode(0);
    if (c.pane) {
      ide.WorkIn("Module1", c.caret);
    }
    ide.ClickFind();
    EXPECT_TRUE(ide.WindowShown());
    // The click handler returns after Show when the text is empty, so SearchFor is not called and
    // the tree gets no root.
    EXPECT_EQ(ide.Document()->TreeView1().Nodes().Root(), nullptr);
    EXPECT_EQ(ide.platform->beeps, 0);
    ide.connect->OnDisconnection(1, {});
  }
}

TEST(CodeWindowItem, AFailingReadOfThePaneStillShowsTheWindow) {
  CodeWindowFixture ide;
  // Must come before the connection, because it replaces the application object that
  // ConnectWithMode hands over.
  host::memory::FailureInjector& failures = ide.UseFailingIde();
  ide.ConnectWithMode(0);
  ide.WorkIn("Module1", {2, 6, 2, 6});
  // Set only after the caret stands in "Add", a word that would otherwise be searched. The error
  // ends the guarded read in the click handler, the text stays empty, and Show still runs.
  failures.FailOn("CodePane.GetSelection", "failed: GetSelection");
  ide.ClickFind();
  EXPECT_TRUE(ide.WindowShown());
  EXPECT_TRUE(ide.MessageBoxes().empty());
  ide.connect->OnDisconnection(1, {});
}

}  // namespace
}  // namespace tessaly::addin::testing
