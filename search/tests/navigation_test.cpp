#include "search/navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/recording_platform.h"
#include "search/search_projects.h"

namespace tessaly::search {
namespace {

using host::memory::IdeBuilder;
using host::memory::MemoryVbe;
using host::memory::RecordingPlatform;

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
    SearchOptions options;
    options.showProcedures = procedures;
    RecordingPlatform quiet;
    ProjectSearch(text, tree, quiet).Run(options, vbe);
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
  EXPECT_TRUE(NavigateToHit(hit, vbe, platform));
  const auto& pane = Module("Module1").Pane();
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
  EXPECT_TRUE(NavigateToHit(hit, vbe, platform));
  EXPECT_EQ(Module("Module1").Pane()->CurrentSelection(), (host::FindRange{3, 3, 3, 4}));
}

TEST_F(NavigationTest, OnlyHitNodesNavigate) {
  Search("a", true);
  const char* const keys[] = {"keyProject1", "keyGroupProject1/1", "keyProject1/Module1",
                              "keyProject1/Module1/Main"};
  for (const char* key : keys) {
    EXPECT_FALSE(NavigateToHit(tree.Item(key), vbe, platform)) << key;
  }
  EXPECT_FALSE(NavigateToHit(*tree.Root(), vbe, platform));  // the summary node
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(Module("Module1").Pane(), nullptr);
}

TEST_F(NavigationTest, TheComponentIsTheNodesTextAndTheLineTextPlaysNoPart) {
  // A tree made by hand: the key's component field and the hit's text are both wrong.
  tree.Add("keyProject1", "Project1", "StandardExe");
  tree.Add("keyProject1", Relationship::Child, "keyX", "Form1", "VBForm");
  Node& hit = tree.Add("keyX", Relationship::Child, "keyProject1/Nowhere/1/1/1/2", "zzz", "Code");
  hit.SetTag("Code");
  EXPECT_TRUE(NavigateToHit(hit, vbe, platform));
  EXPECT_EQ(Module("Form1").Pane()->CurrentSelection(), (host::FindRange{1, 1, 1, 2}));
  EXPECT_EQ(Module("Module1").Pane(), nullptr);
}

TEST_F(NavigationTest, FailuresTravelAndTheLockIsAlwaysReleased) {
  struct Case {
    const char* operation;  // injected failure, or nullptr
    const char* change;     // what happened in the IDE since the search
  };
  const Case cases[] = {
      {nullptr, "component removed"},   {nullptr, "component renamed"},
      {nullptr, "lines removed"},       {"VBProjects.Item", nullptr},
      {"CodeModule.CodePane", nullptr}, {"Window.HWnd", nullptr},
      {"Window.Visible", nullptr},      {"CodePane.SetSelection", nullptr},
      {"Window.SetFocus", nullptr},     {"CodePane.Window", nullptr},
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
    std::string expected;
    if (c.operation != nullptr) {
      expected = std::string("failed: ") + c.operation;
      vbe->Failures().FailOn(c.operation, expected);
    } else if (std::string(c.change) == "component removed") {
      components->Remove("Module1");
    } else if (std::string(c.change) == "component renamed") {
      components->Find("Module1")->Rename("Module2");
    } else {
      auto project = vbe->Projects()->Find("Project1");
      const std::string shorter = "Dim a";
      components->Remove("Module1");
      host::memory::AddComponent(*vbe, *project, "Module1", host::kStdModule,
                                 code::ModuleText(shorter), {});
    }
    platform.calls.clear();
    try {
      NavigateToHit(hit, vbe, platform);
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
}  // namespace tessaly::search
