#include <gtest/gtest.h>

#include "host/error.h"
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
  } catch (const HostError& error) {
    EXPECT_EQ(error.Description(), "Subscript out of range");
  }
  EXPECT_THROW(vbe->VBProjects()->Item("Project1")->VBComponents()->Item("module1"), HostError);
  EXPECT_THROW(vbe->Addins()->Item("Tessaly.Connect"), HostError);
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

  vbe->Projects()->Add(MakeProject(*vbe, "Project2", kStandardExe));
  vbe->Projects()->Rename("Project2", "Tools");
  vbe->Projects()->Remove("Tools");
  added.Reset();
  vbe->Projects()->Add(MakeProject(*vbe, "Unheard", kStandardExe));

  EXPECT_EQ(events, (std::vector<std::string>{"added Project2", "renamed Project2 to Tools",
                                              "removed Tools"}));
}

TEST(MemoryIde, CodePaneSelectsOnlyPositionsThatExist) {
  auto vbe = OneModule("abc\r\nde");
  auto module = Module1(*vbe);
  auto pane = module->CodePane();
  pane->SetSelection(1, 2, 1, 4);
  EXPECT_EQ(vbe->Projects()->All()[0]->Components()->All()[0]->Module()->Pane()->CurrentSelection(),
            (FindRange{1, 2, 1, 4}));
  EXPECT_THROW(pane->SetSelection(3, 1, 3, 2), HostError);
  EXPECT_THROW(pane->SetSelection(2, 1, 2, 9), HostError);
  EXPECT_EQ(module->CodePane(), pane);  // one pane per module
}

TEST(MemoryIde, ModuleWithoutCodePaneFails) {
  auto vbe = OneModule("abc");
  vbe->Projects()->All()[0]->Components()->All()[0]->Module()->SetHasCodePane(false);
  auto module = Module1(*vbe);
  EXPECT_THROW(module->CodePane(), HostError);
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
  vbe->Projects()->All()[0]->Components()->All()[0]->Module()->Pane()->PaneWindow()->Destroy();
  EXPECT_THROW(window->SetVisible(true), HostError);
  EXPECT_THROW(window->SetFocus(), HostError);
  EXPECT_THROW(window->HWnd(), HostError);
}

}  // namespace
}  // namespace tessaly::host::memory
