#include "host/memory/testing/failing_ide.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "host/memory/testing/builder.h"

namespace tessaly::host::memory {
namespace {

std::shared_ptr<MemoryVbe> SampleIde() {
  return IdeBuilder().Project("Project1").Module("Module1", "Sub A()\r\nEnd Sub").Build();
}

std::shared_ptr<CodeModule> ModuleOf(VBE& vbe) {
  return vbe.VBProjects()->Item("Project1")->VBComponents()->Item("Module1")->CodeModule();
}

TEST(FailingIde, EachOperationFailsWithItsDescriptionUntilCleared) {
  struct Case {
    const char* operation;
    std::function<void(VBE&)> call;
  };
  FindRange range;
  ProcKind kind = ProcKind::Proc;
  std::string buffer;
  const std::vector<Case> cases = {
      {"VBE.VBProjects", [](VBE& v) { v.VBProjects(); }},
      {"VBE.CommandBars", [](VBE& v) { v.CommandBars(); }},
      {"VBE.Windows", [](VBE& v) { v.Windows(); }},
      {"VBE.Events", [](VBE& v) { v.Events(); }},
      {"VBE.Addins", [](VBE& v) { v.Addins(); }},
      {"VBE.MainWindow", [](VBE& v) { v.MainWindow(); }},
      {"VBE.ActiveCodePane", [](VBE& v) { v.ActiveCodePane(); }},
      {"VBProjects.Item", [](VBE& v) { v.VBProjects()->Item("Project1"); }},
      {"VBProjects.Enumerate", [](VBE& v) { v.VBProjects()->Enumerate(); }},
      {"VBProject.Name", [](VBE& v) { v.VBProjects()->Item("Project1")->Name(); }},
      {"VBProject.Type", [](VBE& v) { v.VBProjects()->Item("Project1")->Type(); }},
      {"VBProject.Protection", [](VBE& v) { v.VBProjects()->Item("Project1")->Protection(); }},
      {"VBProject.VBComponents", [](VBE& v) { v.VBProjects()->Item("Project1")->VBComponents(); }},
      {"VBComponents.Item",
       [](VBE& v) { v.VBProjects()->Item("Project1")->VBComponents()->Item("Module1"); }},
      {"VBComponents.Enumerate",
       [](VBE& v) { v.VBProjects()->Item("Project1")->VBComponents()->Enumerate(); }},
      {"VBComponent.Name", [](VBE& v) { ModuleOf(v)->Parent()->Name(); }},
      {"VBComponent.Type", [](VBE& v) { ModuleOf(v)->Parent()->Type(); }},
      {"VBComponent.CodeModule", [](VBE& v) { ModuleOf(v); }},
      {"CodeModule.Parent", [](VBE& v) { ModuleOf(v)->Parent(); }},
      {"CodeModule.CountOfLines", [](VBE& v) { ModuleOf(v)->CountOfLines(); }},
      {"CodeModule.Lines", [](VBE& v) { ModuleOf(v)->Lines(1, 1); }},
      {"CodeModule.Lines", [&](VBE& v) { ModuleOf(v)->Line(1, buffer); }},
      {"CodeModule.ProcOfLine", [&](VBE& v) { ModuleOf(v)->ProcOfLine(1, kind); }},
      {"CodeModule.Find", [&](VBE& v) { ModuleOf(v)->Find("A", range, false, false, false); }},
      {"CodeModule.CodePane", [](VBE& v) { ModuleOf(v)->CodePane(); }},
      {"CodePane.Window", [](VBE& v) { ModuleOf(v)->CodePane()->Window(); }},
      {"CodePane.SetSelection", [](VBE& v) { ModuleOf(v)->CodePane()->SetSelection(1, 1, 1, 2); }},
      {"CodePane.GetSelection", [](VBE& v) { ModuleOf(v)->CodePane()->GetSelection(); }},
      {"CodePane.CodeModule", [](VBE& v) { ModuleOf(v)->CodePane()->CodeModule(); }},
      {"Window.Visible", [](VBE& v) { v.MainWindow()->SetVisible(true); }},
      {"Window.SetFocus", [](VBE& v) { v.MainWindow()->SetFocus(); }},
      {"Window.HWnd", [](VBE& v) { v.MainWindow()->HWnd(); }},
      {"Addins.Item", [](VBE& v) { v.Addins()->Item("Tessaly.Connect"); }},
      {"Windows.CreateToolWindow",
       [](VBE& v) {
         std::shared_ptr<Object> document;
         v.Windows()->CreateToolWindow(v.Addins()->Item("Tessaly.Connect"), "Tessaly.udUI", "T",
                                       "{1}", document);
       }},
      {"CommandBars.Item", [](VBE& v) { v.CommandBars()->Item("Add-Ins"); }},
      {"CommandBar.Controls", [](VBE& v) { v.CommandBars()->Item("Add-Ins")->Controls(); }},
      {"CommandBarControls.Add",
       [](VBE& v) { v.CommandBars()->Item("Add-Ins")->Controls()->Add(1); }},
      {"CommandBarControl.Caption",
       [](VBE& v) { v.CommandBars()->Item("Add-Ins")->Controls()->Add(1)->SetCaption("x"); }},
      {"CommandBarControl.Delete",
       [](VBE& v) { v.CommandBars()->Item("Add-Ins")->Controls()->Add(1)->Delete(); }},
      {"Events.CommandBarEvents",
       [](VBE& v) {
         v.Events()->CommandBarEvents(v.CommandBars()->Item("Add-Ins")->Controls()->Add(1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    auto inner = IdeBuilder()
                     .Project("Project1")
                     .Module("Module1", "Sub A()\r\nEnd Sub")
                     .AddIn("Tessaly.Connect")
                     .Build();
    inner->ToolWindows()->SetAnyDocumentClass(
        [](const std::string&) { return std::make_shared<Object>(); });
    FailingVbe vbe(inner);
    vbe.Failures().FailOn(c.operation, std::string("failed: ") + c.operation);
    try {
      c.call(vbe);
      ADD_FAILURE() << "no failure";
    } catch (const base::Error& e) {
      EXPECT_EQ(e.Description(), std::string("failed: ") + c.operation);
    }
    vbe.Failures().Clear(c.operation);
    EXPECT_NO_THROW(c.call(vbe));
  }
}

TEST(FailingIde, TheSameInnerObjectIsTheSameWrapperWhileItIsHeld) {
  auto inner = SampleIde();
  auto vbe = std::make_shared<FailingVbe>(inner);
  const auto projects = vbe->VBProjects();
  EXPECT_EQ(vbe->VBProjects(), projects);
  const auto project = projects->Item("Project1");
  EXPECT_EQ(projects->Enumerate().at(0), project);
  const auto component = project->VBComponents()->Item("Module1");
  const auto module = component->CodeModule();
  EXPECT_EQ(module->Parent(), component);
  EXPECT_EQ(module->CodePane()->CodeModule(), module);
  EXPECT_NE(project, inner->Projects()->Find("Project1"));  // a wrapper, not the inner object
  // What reads the emulation's state looks through the wrappers.
  EXPECT_EQ(EmulatedAs<MemoryProject>(project), inner->Projects()->Find("Project1"));
  EXPECT_EQ(EmulatedAs<MemoryWindow>(vbe->MainWindow()), inner->Main());
  EXPECT_EQ(EmulatedAs<MemoryVbe>(vbe), inner);
}

TEST(FailingIde, SignalsHandOutWrappersAndArgumentsReachTheInnerIdeUnwrapped) {
  auto inner = SampleIde();
  auto vbe = std::make_shared<FailingVbe>(inner);
  const auto projects = vbe->VBProjects();
  std::vector<std::shared_ptr<VBProject>> added;
  auto addedSubscription =
      projects->ItemAdded().Subscribe([&](const auto& project) { added.push_back(project); });
  inner->Projects()->Add(std::make_shared<MemoryProject>("Project2", kStandardExe));
  ASSERT_EQ(added.size(), 1U);
  EXPECT_EQ(added[0], projects->Item("Project2"));

  const auto control = vbe->CommandBars()->Item("Add-Ins")->Controls()->Add(1);
  const auto source = vbe->Events()->CommandBarEvents(control);
  std::vector<std::shared_ptr<CommandBarControl>> clicked;
  auto clickSubscription = source->Click().Subscribe([&](const auto& by, bool& handled, bool&) {
    clicked.push_back(by);
    handled = true;
  });
  const auto [handled, cancel] =
      inner->EventSources()->ClickControl(inner->Bars()->Find("Add-Ins")->ControlList()->All()[0]);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(clicked, (std::vector<std::shared_ptr<CommandBarControl>>{control}));
}

}  // namespace
}  // namespace tessaly::host::memory
