#include <gtest/gtest.h>

#include "base/error.h"
#include "host/memory/testing/builder.h"
#include "host/tests/find_support.h"

namespace tessaly::host::memory {
namespace {

TEST(MemoryIde, EnumeratesProjectsAndComponentsInTheirOrder) {
  auto vbe = IdeBuilder()
                 .Project("Beta", kActiveXDll)
                 .Module("Module1", "")
                 .Form("Form1", "")
                 .ComponentWithoutCode("Res", kResFile)
                 .Project("Alpha")
                 .Build();
  std::vector<std::string> names;
  for (const auto& project : vbe->VBProjects()->Enumerate()) {
    names.push_back(project->Name());
    for (const auto& component : project->VBComponents()->Enumerate()) {
      names.push_back("  " + component->Name() + (component->CodeModule() ? "" : " (no code)"));
    }
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Beta", "  Module1", "  Form1", "  Res (no code)", "Alpha"}));
  EXPECT_EQ(vbe->VBProjects()->Item("Beta")->Type(), kActiveXDll);
}

TEST(MemoryIde, ModuleParentIsItsComponent) {
  auto vbe = OneModule("x");
  auto component = vbe->VBProjects()->Item("Project1")->VBComponents()->Item("Module1");
  EXPECT_EQ(component->CodeModule()->Parent()->Name(), "Module1");
}

TEST(MemoryIde, UnknownNamesFailAsTheIdeDoes) {
  auto vbe = OneModule("x");
  try {
    vbe->VBProjects()->Item("Nope");
    FAIL();
  } catch (const base::Error& error) {
    EXPECT_EQ(error.Description(), "Subscript out of range");
  }
  EXPECT_THROW(vbe->VBProjects()->Item("Project1")->VBComponents()->Item("module1"), base::Error);
  EXPECT_THROW(vbe->Addins()->Item("Tessaly.Connect"), base::Error);
  EXPECT_EQ(vbe->CommandBars()->Item("No Such Bar"), nullptr);
}

TEST(MemoryIde, ProjectCollectionRaisesItsNotifications) {
  auto vbe = OneModule("x");
  std::vector<std::string> events;
  auto projects = vbe->VBProjects();
  auto added = projects->ItemAdded().Subscribe(
      [&](const std::shared_ptr<VBProject>& p) { events.push_back("added " + p->Name()); });
  auto removed = projects->ItemRemoved().Subscribe(
      [&](const std::shared_ptr<VBProject>& p) { events.push_back("removed " + p->Name()); });
  auto renamed = projects->ItemRenamed().Subscribe(
      [&](const std::shared_ptr<VBProject>& p, const std::string& old) {
        events.push_back("renamed " + old + " to " + p->Name());
      });

  vbe->Projects()->Add(std::make_shared<MemoryProject>("Project2", kStandardExe));
  vbe->Projects()->Rename("Project2", "Tools");
  vbe->Projects()->Remove("Tools");
  added.Reset();
  vbe->Projects()->Add(std::make_shared<MemoryProject>("Unheard", kStandardExe));

  EXPECT_EQ(events, (std::vector<std::string>{"added Project2", "renamed Project2 to Tools",
                                              "removed Tools"}));
}

TEST(MemoryIde, CodePaneSelectsOnlyPositionsThatExist) {
  auto vbe = OneModule("abc\r\nde");
  auto module = Module1(*vbe);
  auto pane = module->CodePane();
  pane->SetSelection(1, 2, 1, 4);
  EXPECT_EQ(
      PaneOf(*vbe->Projects()->All()[0]->Components()->All()[0]->Module())->CurrentSelection(),
      (FindRange{1, 2, 1, 4}));
  EXPECT_THROW(pane->SetSelection(3, 1, 3, 2), base::Error);
  EXPECT_THROW(pane->SetSelection(2, 1, 2, 9), base::Error);
  EXPECT_EQ(module->CodePane(), pane);  // one pane per module
}

TEST(MemoryIde, ModuleWithoutCodePaneFails) {
  auto vbe = OneModule("abc");
  vbe->Projects()->All()[0]->Components()->All()[0]->Module()->SetHasCodePane(false);
  auto module = Module1(*vbe);
  EXPECT_THROW(module->CodePane(), base::Error);
}

TEST(MemoryModel, AModuleOfTheBareModelHasNoCodeWindowButIsSearched) {
  ProjectsModel model;
  auto project = std::make_shared<MemoryProject>("Project1", kStandardExe);
  AddComponent(model, *project, "Module1", kStdModule, ModuleText("Sub A()\r\nEnd Sub"),
               std::nullopt);
  model.Projects()->Add(project);
  auto module = model.Projects()->Item("Project1")->VBComponents()->Item("Module1")->CodeModule();
  FindRange range;
  EXPECT_TRUE(module->Find("End", range, false, false, false));
  EXPECT_EQ(range, (FindRange{2, 1, 2, 4}));
  try {
    module->CodePane();
    FAIL() << "a pane without an IDE";
  } catch (const base::Error& error) {
    EXPECT_EQ(error.Description(), kNoCodeWindow);
  }
}

TEST(MemoryIde, DestroyedWindowRefusesEveryOperation) {
  auto vbe = OneModule("abc");
  auto window = vbe->VBProjects()
                    ->Item("Project1")
                    ->VBComponents()
                    ->Item("Module1")
                    ->CodeModule()
                    ->CodePane()
                    ->Window();
  window->SetFocus();
  PaneOf(*vbe->Projects()->All()[0]->Components()->All()[0]->Module())->PaneWindow()->Destroy();
  EXPECT_THROW(window->SetVisible(true), base::Error);
  EXPECT_THROW(window->SetFocus(), base::Error);
  EXPECT_THROW(window->HWnd(), base::Error);
}

// What draws a window: records what the window asked of it.
class RecordingView : public WindowView {
 public:
  void ShowView(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
  void FocusView() override { calls.push_back("focus"); }
  WindowHandle ViewHandle() override { return 0x4242; }
  std::vector<std::string> calls;
};

TEST(MemoryIde, AViewFollowsItsWindowAndGivesItsHandle) {
  auto vbe = OneModule("Dim a\r\nDim b");
  auto pane = Module1(*vbe)->CodePane();
  auto view = std::make_shared<RecordingView>();
  const auto memoryPane = PaneOf(*vbe->Projects()->All()[0]->Components()->All()[0]->Module());
  memoryPane->PaneWindow()->SetView(view);
  std::vector<FindRange> selections;
  const Subscription subscription =
      memoryPane->SelectionSet().Subscribe([&](FindRange s) { selections.push_back(s); });

  pane->Window()->SetVisible(false);
  pane->SetSelection(2, 5, 2, 6);
  pane->Window()->SetFocus();
  EXPECT_THROW(pane->SetSelection(3, 1, 3, 1), base::Error);  // no line 3: nothing raised
  EXPECT_EQ(view->calls, (std::vector<std::string>{"hide", "focus"}));
  EXPECT_EQ(selections, (std::vector<FindRange>{{2, 5, 2, 6}}));
  EXPECT_EQ(pane->Window()->HWnd(), 0x4242U);
  view.reset();  // a view that went: the window is its state alone again
  EXPECT_NE(pane->Window()->HWnd(), 0x4242U);
}

TEST(MemoryIde, ToolWindowsOfAnyClassAreAnnouncedAndGoWithTheirAddIn) {
  auto vbe = IdeBuilder().AddIn("One.Connect").AddIn("Two.Connect").Build();
  std::vector<std::string> made;
  vbe->ToolWindows()->SetAnyDocumentClass([&](const std::string& progId) {
    made.push_back(progId);
    return std::make_shared<Object>();
  });
  std::vector<std::string> announced;
  const Subscription subscription = vbe->ToolWindows()->ToolWindowCreated().Subscribe(
      [&](const ToolWindowRecord& record) { announced.push_back(record.caption); });
  const auto one = vbe->Addins()->Item("One.Connect");
  const auto two = vbe->Addins()->Item("Two.Connect");
  std::shared_ptr<Object> document;
  const auto first = vbe->Windows()->CreateToolWindow(one, "One.Doc", "First", "{1}", document);
  vbe->Windows()->CreateToolWindow(two, "Two.Doc", "Second", "{2}", document);
  EXPECT_EQ(made, (std::vector<std::string>{"One.Doc", "Two.Doc"}));
  EXPECT_EQ(announced, (std::vector<std::string>{"First", "Second"}));

  const auto destroyed = vbe->ToolWindows()->DestroyToolWindowsOf(one);
  ASSERT_EQ(destroyed.size(), 1U);
  EXPECT_EQ(destroyed[0].caption, "First");
  EXPECT_THROW(first->SetVisible(true), base::Error);
  ASSERT_EQ(vbe->ToolWindows()->ToolWindows().size(), 1U);
  EXPECT_EQ(vbe->ToolWindows()->ToolWindows()[0].caption, "Second");
  // Its position is free again: the add-in, loaded anew, makes its window once more.
  EXPECT_NO_THROW(vbe->Windows()->CreateToolWindow(one, "One.Doc", "First", "{1}", document));
}

}  // namespace
}  // namespace tessaly::host::memory
