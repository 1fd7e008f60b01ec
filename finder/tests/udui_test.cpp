#include "finder/udui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finder/tests/finder_fixture.h"
#include "host/memory/testing/failing_ide.h"
#include "search/navigation.h"

namespace tessaly::finder {
namespace {

using host::memory::IdeBuilder;
using host::memory::OneModule;
using testing::Block;

class FinderTest : public ::testing::Test, public testing::FinderFixture {};

TEST_F(FinderTest, ControlsStandAtTheirDesignPlacesWithTheirFaces) {
  udUI& ui = Open(OneModule("x"));
  struct Expected {
    const char* name;
    ControlKind kind;
    Rect place;
    const char* caption;
    const char* toolTip;
    const char* picture;
    int tabIndex;
  };
  const Expected expected[] = {
      {"cmdSearch", ControlKind::CommandButton, {0, 0, 375, 345}, "", "Find", "Binoculars", 1},
      {"cmdExpand",
       ControlKind::CommandButton,
       {360, 0, 375, 345},
       "",
       "Expand Node",
       "ExpandTree",
       8},
      {"cmdCollapse",
       ControlKind::CommandButton,
       {720, 0, 375, 345},
       "",
       "Collapse Node",
       "CollapseTree",
       9},
      {"chWholeWord",
       ControlKind::CheckBox,
       {1140, 0, 375, 345},
       "[ab]",
       "Search Whole Word",
       "",
       3},
      {"chMatchCase", ControlKind::CheckBox, {1500, 0, 375, 345}, "Ab", "Match Case", "", 4},
      {"chPatternSearch",
       ControlKind::CheckBox,
       {1860, 0, 375, 345},
       "a%",
       "Pattern Search",
       "",
       5},
      {"chShowProcedures",
       ControlKind::CheckBox,
       {2280, 0, 375, 345},
       "",
       "Show Procedure Names",
       "ProcedurePage",
       6},
      {"cmdClearHistory",
       ControlKind::CommandButton,
       {2640, 0, 375, 345},
       "",
       "Clear History",
       "ClearHistory",
       7},
      {"Combo1", ControlKind::ComboBox, {0, 390, 5205, 315}, "", "", "", 2},
      {"TreeView1", ControlKind::TreeView, {0, 735, 5205, 3435 - 735}, "", "", "", 0},
  };
  const std::vector<Control*> controls = ui.Controls();
  ASSERT_EQ(controls.size(), std::size(expected));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const Control& c = *controls[i];
    EXPECT_EQ(c.Name(), expected[i].name);
    EXPECT_EQ(c.Kind(), expected[i].kind);
    EXPECT_EQ(c.Place(), expected[i].place);  // the box and the tree after the first layout
    EXPECT_EQ(c.Caption(), expected[i].caption);
    EXPECT_EQ(c.ToolTip(), expected[i].toolTip);
    EXPECT_EQ(c.Picture(), expected[i].picture);
    EXPECT_EQ(c.TabIndex(), expected[i].tabIndex);
  }
  EXPECT_EQ(ui.MinWidth(), 3015);
  EXPECT_EQ(ui.MinHeight(), 1175);
  EXPECT_EQ(ui.Combo1().Text(), "");  // the design text does not survive start-up
  EXPECT_EQ(ui.TreeView1().Nodes().Count(), 0);
  const std::vector<std::string> keys = {
      "StandardExe", "ActiveXExe", "ActiveXDll",  "ActiveXControl", "ActiveXDesigner",
      "ClassModule", "DocObject",  "MSForm",      "PropPage",       "RelatedDocument",
      "ResFile",     "StdModule",  "UserControl", "VBForm",         "VBMDIForm",
      "Close",       "Open",       "Code",        "Procedure",      "Info"};
  EXPECT_EQ(ui.ImageList1().Keys(), keys);
  EXPECT_EQ(ui.ImageList1().IndexOf("Info"), 20);
  EXPECT_EQ(ui.ImageList1().IndexOf("Nothing"), 0);
}

TEST_F(FinderTest, TypingAndEnterSearchesWithTheBoxTextAndInsertsNothing) {
  udUI& ui = Open(IdeBuilder()
                      .Project("Project1")
                      .Module("Module1", "Sub Main()\r\n  Beep ' beep\r\nEnd Sub")
                      .Procedure("Main", 1, 3)
                      .Form("Form1", "' Beep here")
                      .Build());
  ui.Combo1().Type("Beep");
  EXPECT_EQ(PressEnter(), 0);
  EXPECT_EQ(ui.Combo1().Text(), "Beep");
  EXPECT_EQ(Outline(), Block(R"--(
summary "3 hits found." image=Info
project "Project1" key=keyProject1 image=StandardExe
  group "Modules" key=keyGroupProject1/1 image=Close tag=Group
    component "Module1" key=keyProject1/Module1 image=StdModule
      hit "Beep ' beep" key=keyProject1/Module1/2/3/2/7 image=Code tag=Code
      hit "Beep ' beep" key=keyProject1/Module1/2/10/2/14 image=Code tag=Code
  group "Forms" key=keyGroupProject1/0 image=Close tag=Group
    component "Form1" key=keyProject1/Form1 image=VBForm
      hit "' Beep here" key=keyProject1/Form1/1/3/1/7 image=Code tag=Code color=0x008000
)--"));
  EXPECT_TRUE(ui.TreeView1().HasFocus());
  EXPECT_EQ(ui.Combo1().Entries(), std::vector<std::string>{"Beep"});
  EXPECT_EQ(platform->pointer, host::MousePointer::Default);

  // Other keys reach the box as typed.
  EXPECT_EQ(ui.Combo1().RaiseKeyPress('x'), 'x');
}

TEST_F(FinderTest, FindSearchesTheCurrentTextAndMovesTheFocusThroughTheBox) {
  udUI& ui = Open(OneModule("Dim Total"));
  std::vector<std::string> focus;
  auto watch = ui.KeyboardFocus().Changed().Subscribe(
      [&](Control* c) { focus.push_back(c != nullptr ? c->Name() : "-"); });
  ui.Combo1().EditText("Total");
  ui.cmdSearch().Click();
  EXPECT_EQ(focus, (std::vector<std::string>{"Combo1", "TreeView1"}));
  EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "1 hits found.");

  // With the box hidden the search runs all the same.
  ui.Combo1().SetVisible(false);
  ui.cmdSearch().Click();
  EXPECT_EQ(ui.TreeView1().Nodes().Root()->Text(), "1 hits found.");
}

TEST_F(FinderTest, ASearchRunsItsStepsInOrderAndClearsTheTreeOnce) {
  udUI& ui = Open(OneModule("Dim a"));
  ui.Combo1().Type("zzz");
  std::vector<std::string>& calls = platform->calls;
  calls.clear();
  settings->refuse = [&](const std::string& section, const std::string& key) {
    if (section == "Recent Search" && key != "tmpKey") {
      calls.push_back("History " + key);
    }
    return false;
  };
  auto cleared = ui.TreeView1().Nodes().Cleared().Subscribe([&] { calls.emplace_back("Cleared"); });
  auto focus = ui.KeyboardFocus().Changed().Subscribe(
      [&](Control* c) { calls.push_back("Focus " + (c != nullptr ? c->Name() : "-")); });
  const std::vector<std::string> steps = {"Cleared", "Pointer Busy", "History zzz",
                                          "Focus TreeView1", "Pointer Default"};
  PressEnter();
  EXPECT_EQ(calls, steps);
  EXPECT_EQ(Outline(), "summary \"Search String Not Found\" image=Info\n");

  // Searching again moves the selected entry to the top, which empties the box and sets its text
  // anew; those changes of the text leave the tree alone.
  ASSERT_EQ(ui.Combo1().ListIndex(), 0);
  ui.Combo1().SetFocus();
  calls.clear();
  PressEnter();
  EXPECT_EQ(calls, steps);
  EXPECT_EQ(ui.Combo1().Text(), "zzz");
}

TEST_F(FinderTest, EnterInAnEmptyBoxBeepsAndDoesNothingMore) {
  udUI& ui = Open(OneModule("x"));
  SearchFor("x");
  platform->calls.clear();
  ui.Combo1().SetFocus();
  ui.Combo1().EditText("");
  EXPECT_EQ(PressEnter(), 0);
  EXPECT_EQ(platform->calls, std::vector<std::string>{"Beep"});
  EXPECT_EQ(ui.TreeView1().Nodes().Count(), 0);
  EXPECT_TRUE(ui.Combo1().HasFocus());
  EXPECT_EQ(ui.Combo1().Entries(), std::vector<std::string>{"x"});
}

TEST_F(FinderTest, EditingTheTextEmptiesTheTree) {
  udUI& ui = Open(OneModule("x"));
  SearchFor("x");
  ASSERT_GT(ui.TreeView1().Nodes().Count(), 0);
  ui.Combo1().Type("y");
  EXPECT_EQ(ui.TreeView1().Nodes().Count(), 0);

  // So does picking an entry from the drop-down list, which changes the text.
  SearchFor("x");
  ui.Combo1().AddItem("other");
  ui.Combo1().PickEntry(1);
  EXPECT_EQ(ui.Combo1().Text(), "other");
  EXPECT_EQ(ui.TreeView1().Nodes().Count(), 0);
}

TEST_F(FinderTest, ProjectNotificationsEmptyTheTreeWhileSubscribed) {
  udUI& ui = Open(IdeBuilder().Project("A").Module("M", "x").Build());
  auto& projects = *vbe->Projects();
  const std::vector<std::function<void()>> changes = {
      [&] { projects.Add(std::make_shared<host::memory::MemoryProject>("B", 0)); },
      [&] { projects.Rename("B", "C"); },
      [&] { projects.Remove("C"); },
  };
  for (const auto& change : changes) {
    SearchFor("x");
    ASSERT_GT(ui.TreeView1().Nodes().Count(), 0);
    change();
    EXPECT_EQ(ui.TreeView1().Nodes().Count(), 0);
    EXPECT_EQ(ui.Combo1().Text(), "x");  // the box and its history stay
    EXPECT_EQ(ui.Combo1().Entries(), std::vector<std::string>{"x"});
  }

  // After Terminate (or with no collection) the notifications no longer reach the document.
  SearchFor("x");
  ui.Terminate();
  EXPECT_EQ(ui.Prjs(), nullptr);
  EXPECT_EQ(projects.ItemAdded().ListenerCount(), 0U);
  projects.Add(std::make_shared<host::memory::MemoryProject>("D", 0));
  EXPECT_GT(ui.TreeView1().Nodes().Count(), 0);

  // A document that is gone leaves no listener behind.
  ui.SetPrjs(vbe->VBProjects());
  EXPECT_EQ(projects.ItemRenamed().ListenerCount(), 1U);
  document.reset();
  EXPECT_EQ(projects.ItemRenamed().ListenerCount(), 0U);
  projects.Rename("D", "E");
}

TEST_F(FinderTest, SettingAnotherCollectionMovesTheSubscription) {
  udUI& ui = Open(OneModule("x"));
  auto other = IdeBuilder().Project("Other").Module("M", "x").Build();
  ui.SetPrjs(other->VBProjects());
  EXPECT_EQ(vbe->Projects()->ItemAdded().ListenerCount(), 0U);
  EXPECT_EQ(other->Projects()->ItemAdded().ListenerCount(), 1U);
}

TEST_F(FinderTest, LayoutFollowsTheSizeAndLeavesTheTreeAloneWithoutRoom) {
  udUI& ui = Open(OneModule("x"));
  ui.Resize(4000, 2000);
  EXPECT_EQ(ui.Combo1().Place(), (Rect{0, 390, 4000, 315}));
  EXPECT_EQ(ui.TreeView1().Place(), (Rect{0, 735, 4000, 1265}));
  for (const int height : {735, 700, 0}) {
    ui.Resize(3100, height);
    EXPECT_EQ(ui.Combo1().Place(), (Rect{0, 390, 3100, 315}));
    EXPECT_EQ(ui.TreeView1().Place(), (Rect{0, 735, 4000, 1265})) << height;
  }
  ui.Resize(3100, 736);
  EXPECT_EQ(ui.TreeView1().Place(), (Rect{0, 735, 3100, 1}));
  // The buttons never move.
  EXPECT_EQ(ui.cmdClearHistory().Place(), (Rect{2640, 0, 375, 345}));
}

TEST_F(FinderTest, LayoutNeedsNoIdeAndRunsWhenShown) {
  auto settings = std::make_shared<host::memory::MemorySettingsStore>();
  udUI ui(settings, platform);
  EXPECT_EQ(ui.Combo1().Place(), (Rect{0, 360, 1935, 315}));  // no layout yet: design place
  ui.Resize(3000, 1500);
  EXPECT_EQ(ui.TreeView1().Place(), (Rect{0, 735, 3000, 765}));
  ui.Combo1().Move(0, 0, 10);
  ui.Shown();
  EXPECT_EQ(ui.Combo1().Place(), (Rect{0, 390, 3000, 315}));
}

TEST_F(FinderTest, ExpandAndCollapseButtonsWalkTheSelectedBranchWithRedrawSuspended) {
  udUI& ui = Open(IdeBuilder()
                      .Project("P")
                      .Module("M", "Sub A()\r\nx\r\nEnd Sub")
                      .Procedure("A", 1, 3)
                      .Form("F", "x")
                      .Build());
  ui.chShowProcedures().Click();
  SearchFor("x");
  auto& tree = ui.TreeView1().Nodes();
  ui.TreeView1().Select(&tree.Item("keyP"));
  platform->calls.clear();
  ui.cmdExpand().Click();
  EXPECT_EQ(Outline(), Block(R"--(
summary "2 hits found." image=Info
project "P" key=keyP image=StandardExe expanded
  group "Modules" key=keyGroupP/1 image=Open tag=Group expanded
    component "M" key=keyP/M image=StdModule expanded
      procedure "A" key=keyP/M/A image=Procedure tag=Procedure expanded
        hit "x" key=keyP/M/2/1/2/2 image=Code tag=Code
  group "Forms" key=keyGroupP/0 image=Open tag=Group expanded
    component "F" key=keyP/F image=VBForm expanded
      hit "x" key=keyP/F/1/1/1/2 image=Code tag=Code
)--"));
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"Redraw off 119", "Redraw on 119"}));
  EXPECT_TRUE(ui.TreeView1().HasFocus());
  EXPECT_EQ(ui.TreeView1().SelectedItem(), &tree.Item("keyP"));

  // Collapsing a component leaves its group open.
  ui.TreeView1().Select(&tree.Item("keyP/M"));
  ui.cmdCollapse().Click();
  EXPECT_FALSE(tree.Item("keyP/M/A").Expanded());
  EXPECT_EQ(tree.Item("keyGroupP/1").Image(), "Open");

  // Expanding a hit deep in a collapsed branch brings it into view.
  ui.TreeView1().Select(&tree.Item("keyP"));
  ui.cmdCollapse().Click();
  ui.TreeView1().Select(&tree.Item("keyP/M/2/1/2/2"));
  int scrolled = 0;
  auto scroll = tree.ScrollIntoView().Subscribe([&](search::Node&) { ++scrolled; });
  ui.cmdExpand().Click();
  EXPECT_EQ(scrolled, 1);
  EXPECT_TRUE(tree.Item("keyP").Expanded());
  EXPECT_TRUE(tree.Item("keyP/M/A").Expanded());
  EXPECT_EQ(tree.Item("keyGroupP/1").Image(), "Open");
  EXPECT_EQ(tree.Item("keyGroupP/0").Image(), "Close");
}

TEST_F(FinderTest, ExpandWithNothingSelectedStillTogglesRedrawAndFocuses) {
  udUI& ui = Open(OneModule("x"));
  SearchFor("x");
  ui.Combo1().SetFocus();
  platform->calls.clear();
  ui.cmdExpand().Click();
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"Redraw off 119", "Redraw on 119"}));
  EXPECT_TRUE(ui.TreeView1().HasFocus());
  EXPECT_FALSE(ui.TreeView1().Nodes().Item("keyProject1").Expanded());

  // The public method does the same walk for any node.
  ui.ExpandAll(&ui.TreeView1().Nodes().Item("keyProject1"), true);
  EXPECT_TRUE(ui.TreeView1().Nodes().Item("keyProject1/Module1").Expanded());
  ui.ExpandAll(nullptr, false);
}

TEST_F(FinderTest, ClickingAHitJumpsToItsCodeAndLeavesTheTree) {
  udUI& ui = Open(OneModule("Dim a\r\nx = a"));
  SearchFor("a");
  auto& tree = ui.TreeView1().Nodes();
  const std::string before = Outline();
  ui.TreeView1().ClickNode(tree.Item("keyProject1/Module1/2/5/2/6"));
  const auto pane =
      PaneOf(*vbe->Projects()->Find("Project1")->Components()->Find("Module1")->Module());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->CurrentSelection(), (host::FindRange{2, 5, 2, 6}));
  EXPECT_TRUE(pane->PaneWindow()->HasFocus());
  EXPECT_EQ(ui.KeyboardFocus().Current(), nullptr);
  EXPECT_EQ(Outline(), before);

  // Other nodes do nothing; the focus stays.
  ui.TreeView1().SetFocus();
  ui.TreeView1().ClickNode(tree.Item("keyProject1/Module1"));
  EXPECT_TRUE(ui.TreeView1().HasFocus());

  // A component renamed since the search: the click reports it, the lock is released.
  vbe->Projects()->Find("Project1")->Components()->Find("Module1")->Rename("Other");
  EXPECT_THROW(ui.TreeView1().ClickNode(tree.Item("keyProject1/Module1/2/5/2/6")), base::Error);
  EXPECT_EQ(platform->lockedWindow, 0U);
}

TEST_F(FinderTest, ClickingAHitWhoseCodeIsGoneGreysItAndSaysSoInTheSummary) {
  udUI& ui = Open(OneModule("Dim a\r\nx = a"));
  SearchFor("a");
  auto& tree = ui.TreeView1().Nodes();
  search::Node& hit = tree.Item("keyProject1/Module1/2/5/2/6");
  auto& module = *vbe->Projects()->Find("Project1")->Components()->Find("Module1")->Module();
  module.SetCode(code::ModuleText(std::string("Dim b\r\nx = b")));
  ui.TreeView1().SetFocus();
  ui.TreeView1().ClickNode(hit);
  EXPECT_EQ(hit.ForeColor(), search::kCodeChangedColor);
  EXPECT_EQ(tree.Root()->Text(), "2 hits found. The code has changed since the search.");
  EXPECT_TRUE(ui.TreeView1().HasFocus());
  EXPECT_TRUE(PaneOf(module) == nullptr || !PaneOf(module)->CurrentSelection());

  // The code back as it was: the hit is selected again.
  module.SetCode(code::ModuleText(std::string("Dim a\r\nx = a")));
  ui.TreeView1().ClickNode(hit);
  EXPECT_EQ(PaneOf(module)->CurrentSelection(), (host::FindRange{2, 5, 2, 6}));
}

TEST_F(FinderTest, ASearchFailureReachesTheSenderWithItsDescription) {
  udUI& ui = Open(IdeBuilder().Project("Twin").Module("M", "x").Project("Twin").Build());
  ui.Combo1().Type("x");
  try {
    PressEnter();
    FAIL() << "no failure reported";
  } catch (const base::Error& e) {
    EXPECT_NE(e.Description().find("\"Twin\""), std::string::npos);
  }
  EXPECT_EQ(platform->pointer, host::MousePointer::Default);

  const auto ide = OneModule("x");
  const auto failing = std::make_shared<host::memory::FailingVbe>(ide);
  Open(ide, failing);
  failing->Failures().FailOn("CodeModule.Find", "Out of memory");
  document->Combo1().Type("x");
  try {
    document->cmdSearch().Click();
    FAIL() << "no failure reported";
  } catch (const base::Error& e) {
    EXPECT_EQ(e.Description(), "Out of memory");
  }
  EXPECT_EQ(platform->pointer, host::MousePointer::Default);
}

TEST_F(FinderTest, AFailingHistoryUpdateOrAMissingIdeEndsTheSearchWithTheDefaultPointer) {
  udUI& ui = Open(OneModule("x"));
  settings->refuse = [](const std::string& section, const std::string& /*key*/) {
    return section == "Recent Search";
  };
  ui.Combo1().Type("x");
  EXPECT_THROW(PressEnter(), base::Error);
  EXPECT_EQ(platform->calls.back(), "Pointer Default");
  EXPECT_EQ(ui.TreeView1().Nodes().Count(), 0);

  settings->refuse = nullptr;
  ui.SetVBInstance(nullptr);
  platform->calls.clear();
  EXPECT_THROW(PressEnter(), base::Error);
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"Pointer Busy", "Pointer Default"}));
}

}  // namespace
}  // namespace tessaly::finder
