#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "finder/hit_navigation.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/failing_ide.h"
#include "host/memory/testing/recording_platform.h"
#include "search/tree_sink.h"

namespace tessaly::finder {
namespace {

using host::memory::IdeBuilder;
using host::memory::MemoryVbe;
using host::memory::RecordingPlatform;
using search::HitJump;
using search::MarkCodeChanged;
using search::Node;
using search::Relationship;
using search::ResultTree;

class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest()
      : vbe(IdeBuilder()
                .Project("Project1")
                .Module("Module1", "Dim a\r\nSub Main()\r\n  a = 1 + a\r\nEnd Sub")
                .Procedure("Main", 2, 4)
                .Form("Form1", "a")
                .Build()) {}

  void Search(const std::string& text, bool procedures) {
    search::SearchOptions options;
    options.showProcedures = procedures;
    tree.Clear();
    search::SearchIntoTree(*vbe->VBProjects(), text, options, tree);
  }
  host::memory::MemoryCodeModule& Module(const std::string& name) {
    return *vbe->Projects()->Find("Project1")->Components()->Find(name)->Module();
  }
  std::string MainLock() const { return "LockWindowUpdate " + std::to_string(vbe->Main()->HWnd()); }

  std::shared_ptr<MemoryVbe> vbe;
  ResultTree tree;
  RecordingPlatform platform;
};

TEST_F(NavigationTest, AHitOpensItsPaneWithTheStoredPositionsSelectedUnderTheLock) {
  Search("a", false);
  Node& hit = tree.Item("keyProject1/Module1/3/11/3/12");
  EXPECT_EQ(NavigateToHit(hit, vbe, platform), HitJump::Selected);
  const auto& pane = PaneOf(Module("Module1"));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->CurrentSelection(), (host::FindRange{3, 11, 3, 12}));
  EXPECT_TRUE(pane->PaneWindow()->IsVisible());
  EXPECT_TRUE(pane->PaneWindow()->HasFocus());
  EXPECT_EQ(platform.calls, (std::vector<std::string>{MainLock(), "LockWindowUpdate 0"}));
}

TEST_F(NavigationTest, AHitUnderAProcedureOpensTheSamePane) {
  Search("a", true);
  Node& hit = tree.Item("keyProject1/Module1/3/3/3/4");
  ASSERT_EQ(hit.Parent()->Tag(), "Procedure");
  EXPECT_EQ(NavigateToHit(hit, vbe, platform), HitJump::Selected);
  EXPECT_EQ(PaneOf(Module("Module1"))->CurrentSelection(), (host::FindRange{3, 3, 3, 4}));
}

TEST_F(NavigationTest, OnlyHitNodesNavigate) {
  Search("a", true);
  const char* const keys[] = {"keyProject1", "keyGroupProject1/1", "keyProject1/Module1",
                              "keyProject1/Module1/Main"};
  for (const char* key : keys) {
    EXPECT_EQ(NavigateToHit(tree.Item(key), vbe, platform), HitJump::NotAHit) << key;
  }
  EXPECT_EQ(NavigateToHit(*tree.Root(), vbe, platform), HitJump::NotAHit);  // the summary node
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(PaneOf(Module("Module1")), nullptr);
}

TEST_F(NavigationTest, TheComponentIsTheNodesTextNotTheKeysField) {
  // A tree made by hand: the key's component field is wrong.
  tree.Add("keyProject1", "Project1", "StandardExe");
  tree.Add("keyProject1", Relationship::Child, "keyX", "Form1", "VBForm");
  Node& hit = tree.Add("keyX", Relationship::Child, "keyProject1/Nowhere/1/1/1/2", "a", "Code");
  hit.SetTag("Code");
  EXPECT_EQ(NavigateToHit(hit, vbe, platform), HitJump::Selected);
  EXPECT_EQ(PaneOf(Module("Form1"))->CurrentSelection(), (host::FindRange{1, 1, 1, 2}));
  EXPECT_EQ(PaneOf(Module("Module1")), nullptr);
}

// The code of the module in which the hit on line 3 was found, as it is when the hit is clicked.
struct StaleCase {
  const char* change;
  const char* code;
  std::optional<host::FindRange> selected;  // none: the code changed, nothing is selected
};

TEST_F(NavigationTest, AHitIsSelectedWhereItsTextStandsNowOrNowhere) {
  const char* const searched =
      "Dim total\r\nSub Main()\r\n    total = total + 1\r\n    Debug.Print x\r\nEnd Sub";
  const StaleCase cases[] = {
      {"unchanged", searched, host::FindRange{3, 13, 3, 18}},
      {"moved on its line",
       "Dim total\r\nSub Main()\r\n    total = 2 * total + 1\r\n    Debug.Print x\r\nEnd Sub",
       host::FindRange{3, 17, 3, 22}},
      {"indented anew",
       "Dim total\r\nSub Main()\r\n        total = total + 1\r\n    Debug.Print x\r\nEnd Sub",
       host::FindRange{3, 17, 3, 22}},
      {"lines inserted above, one holding the text",
       "Dim total\r\nSub Main()\r\n    y = total\r\n    total = total + 1\r\n    Debug.Print "
       "x\r\nEnd Sub",
       host::FindRange{4, 13, 4, 18}},
      {"a line removed above", "Dim total\r\n    total = total + 1\r\n    Debug.Print x\r\nEnd Sub",
       host::FindRange{2, 13, 2, 18}},
      {"the line edited, the text moved down in its procedure",
       "Dim total\r\nSub Main()\r\n    y = 1\r\n    Debug.Print total\r\nEnd Sub",
       host::FindRange{4, 17, 4, 22}},
      {"deleted", "Dim total\r\nSub Main()\r\n    Debug.Print x\r\nEnd Sub", std::nullopt},
      {"the word grown into another",
       "Dim total\r\nSub Main()\r\n    totals = totals + 1\r\n    Debug.Print x\r\nEnd Sub",
       std::nullopt},
      {"the module emptied", "", std::nullopt},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.change);
    vbe = IdeBuilder().Project("Project1").Module("Module1", searched).Build();
    Search("total", false);
    Node& hit = tree.Item("keyProject1/Module1/3/13/3/18");
    Module("Module1").SetCode(code::ModuleText(std::string(c.code)));
    platform.calls.clear();
    const HitJump jump = NavigateToHit(hit, vbe, platform);
    const auto& pane = PaneOf(Module("Module1"));
    if (c.selected) {
      EXPECT_EQ(jump, HitJump::Selected);
      ASSERT_NE(pane, nullptr);
      EXPECT_EQ(pane->CurrentSelection(), c.selected);
      EXPECT_TRUE(pane->PaneWindow()->HasFocus());
    } else {
      EXPECT_EQ(jump, HitJump::CodeChanged);
      EXPECT_TRUE(pane == nullptr || !pane->CurrentSelection());
      EXPECT_TRUE(platform.calls.empty());
    }
  }
}

TEST_F(NavigationTest, AHitWhoseTextCannotBeToldIsKeptWithinTheLinesEnds) {
  tree.Add("keyProject1", "Project1", "StandardExe");
  tree.Add("keyProject1", Relationship::Child, "keyC", "Module1", "StdModule");
  const struct {
    const char* key;
    host::FindRange selected;
  } cases[] = {
      {"keyProject1/Module1/3/3/3/99", {3, 3, 3, 12}},  // past the line's end
      {"keyProject1/Module1/2/1/9/4", {2, 1, 4, 4}},    // past the module's end
  };
  for (const auto& c : cases) {
    Node& hit = tree.Add("keyC", Relationship::Child, c.key, "x", "Code");
    hit.SetTag("Code");
    EXPECT_EQ(NavigateToHit(hit, vbe, platform), HitJump::Selected) << c.key;
    EXPECT_EQ(PaneOf(Module("Module1"))->CurrentSelection(), c.selected) << c.key;
  }
}

TEST_F(NavigationTest, AChangedHitTurnsGreyAndTheSummarySaysSoOnce) {
  Search("a", false);
  Node& hit = tree.Item("keyProject1/Module1/3/11/3/12");
  MarkCodeChanged(tree, hit);
  MarkCodeChanged(tree, tree.Item("keyProject1/Module1/3/3/3/4"));
  EXPECT_EQ(hit.ForeColor(), search::kCodeChangedColor);
  EXPECT_EQ(tree.Root()->Text(), "5 hits found. The code has changed since the search.");
}

TEST_F(NavigationTest, FailuresTravelAndTheLockIsAlwaysReleased) {
  struct Case {
    const char* operation;  // injected failure, or nullptr
    const char* change;     // what happened in the IDE since the search
  };
  const Case cases[] = {
      {nullptr, "component removed"},       {nullptr, "component renamed"},
      {"VBProjects.Item", nullptr},         {"CodeModule.CodePane", nullptr},
      {"CodeModule.CountOfLines", nullptr}, {"Window.HWnd", nullptr},
      {"Window.Visible", nullptr},          {"CodePane.SetSelection", nullptr},
      {"Window.SetFocus", nullptr},         {"CodePane.Window", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation != nullptr ? c.operation : c.change);
    vbe = IdeBuilder()
              .Project("Project1")
              .Module("Module1", "Dim a\r\nSub Main()\r\n  a = 1 + a\r\nEnd Sub")
              .Build();
    Search("1 + a", false);
    Node& hit = tree.Item("keyProject1/Module1/3/7/3/12");
    auto components = vbe->Projects()->Find("Project1")->Components();
    const auto failing = std::make_shared<host::memory::FailingVbe>(vbe);
    std::string expected;
    if (c.operation != nullptr) {
      expected = std::string("failed: ") + c.operation;
      failing->Failures().FailOn(c.operation, expected);
    } else if (std::string(c.change) == "component removed") {
      components->Remove("Module1");
    } else {
      components->Find("Module1")->Rename("Module2");
    }
    platform.calls.clear();
    try {
      NavigateToHit(hit, failing, platform);
      ADD_FAILURE() << "no failure reported";
    } catch (const base::Error& e) {
      if (!expected.empty()) {
        EXPECT_EQ(e.Description(), expected);
      }
      EXPECT_FALSE(e.Description().empty());
    }
    EXPECT_EQ(platform.lockedWindow, 0U);
  }
}

TEST_F(NavigationTest, WithoutTheIdeTheClickFailsClearly) {
  Search("a", false);
  EXPECT_THROW(NavigateToHit(tree.Item("keyProject1/Module1/1/5/1/6"), nullptr, platform),
               base::Error);
  EXPECT_TRUE(platform.calls.empty());
}

}  // namespace
}  // namespace tessaly::finder
