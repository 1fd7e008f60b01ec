// The late-bound IDE adapter over the stand-in IDE's automation objects: every operation by name,
// the IDE's error descriptions, the notifications through connection points, and a whole search
// through the adapter that must give the same result tree as over the in-memory IDE directly.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "com/dispatch.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/failing_ide.h"
#include "host/win32/ide.h"
#include "ide/ide_h.h"
#include "ide/vba.h"
#include "search/navigation.h"
#include "search/result_tree.h"
#include "search/tree_outline.h"
#include "search/tree_sink.h"
#include "tools/standin/standin.h"

namespace tessaly::host::win32 {
namespace {

using host::memory::IdeBuilder;
using host::memory::MemoryVbe;

std::shared_ptr<MemoryVbe> TwoProjects() {
  return IdeBuilder()
      .Project("Billing")
      .Module("Tax", "Option Explicit\r\nSub Rate()\r\n  x = Total(1)\r\nEnd Sub")
      .Procedure("Rate", 2, 4)
      .Form("Main", "Private Sub Form_Load()\r\n  ' total of all\r\n  Total 2\r\nEnd Sub")
      .Procedure("Form_Load", 1, 4)
      .ComponentWithoutCode("Resources", kResFile)
      .Project("Tools", kActiveXDll)
      .Class("Totals", "Public Function Total(n)\r\n  Total = n\r\nEnd Function")
      .Procedure("Total", 1, 3)
      .Build();
}

class IdeAdapterTest : public ::testing::Test {
 protected:
  IdeAdapterTest()
      : memory_(TwoProjects()),
        failing_(std::make_shared<host::memory::FailingVbe>(memory_)),
        vbe_(WrapVbe(standin::MakeVbe(failing_))) {}

  com::ComApartment apartment_;
  std::shared_ptr<MemoryVbe> memory_;
  std::shared_ptr<host::memory::FailingVbe> failing_;  // between the stand-in and memory_
  std::shared_ptr<host::VBE> vbe_;
};

TEST_F(IdeAdapterTest, WalksProjectsComponentsAndCodeByName) {
  auto projects = vbe_->VBProjects()->Enumerate();
  ASSERT_EQ(projects.size(), 2U);
  EXPECT_EQ(projects[0]->Name(), "Billing");
  EXPECT_EQ(projects[1]->Type(), kActiveXDll);
  auto components = projects[0]->VBComponents()->Enumerate();
  ASSERT_EQ(components.size(), 3U);
  EXPECT_EQ(components[1]->Name(), "Main");
  EXPECT_EQ(components[1]->Type(), kVBForm);
  EXPECT_EQ(components[2]->CodeModule(), nullptr);  // Nothing comes back as no module

  auto module = vbe_->VBProjects()->Item("Billing")->VBComponents()->Item("Tax")->CodeModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->Lines(2, 2), "Sub Rate()\r\n  x = Total(1)");
  EXPECT_EQ(module->Parent()->Name(), "Tax");
  ProcKind kind = ProcKind::Get;
  EXPECT_EQ(module->ProcOfLine(3, kind), "Rate");
  EXPECT_EQ(kind, ProcKind::Proc);
}

TEST_F(IdeAdapterTest, FindHandsThePositionsBackByReference) {
  auto module = vbe_->VBProjects()->Item("Billing")->VBComponents()->Item("Tax")->CodeModule();
  FindRange range;
  ASSERT_TRUE(module->Find("total", range, false, false, false));
  EXPECT_EQ(range, (FindRange{3, 7, 3, 12}));
  FindRange caseRange;
  EXPECT_FALSE(module->Find("total", caseRange, false, true, false));
  EXPECT_EQ(caseRange, FindRange{});  // untouched when nothing is found
  FindRange pattern;
  ASSERT_TRUE(module->Find("T*(#)", pattern, false, false, true));
  EXPECT_EQ(pattern, (FindRange{3, 7, 3, 15}));
}

TEST_F(IdeAdapterTest, SelectionWindowsAndMenuItemsReachTheIde) {
  auto pane =
      vbe_->VBProjects()->Item("Tools")->VBComponents()->Item("Totals")->CodeModule()->CodePane();
  pane->SetSelection(2, 3, 2, 8);
  const auto& memoryPane =
      PaneOf(*memory_->Projects()->Find("Tools")->Components()->Find("Totals")->Module());
  ASSERT_NE(memoryPane, nullptr);
  EXPECT_EQ(memoryPane->CurrentSelection(), (host::FindRange{2, 3, 2, 8}));
  auto window = pane->Window();
  window->SetVisible(true);
  window->SetFocus();
  EXPECT_TRUE(memoryPane->PaneWindow()->IsVisible());
  EXPECT_TRUE(memoryPane->PaneWindow()->HasFocus());
  EXPECT_EQ(window->HWnd(), memoryPane->PaneWindow()->HWnd());

  auto bar = vbe_->CommandBars()->Item("Add-Ins");
  ASSERT_NE(bar, nullptr);
  auto control = bar->Controls()->Add(1);
  control->SetCaption("Find it");
  const auto& controls = memory_->Bars()->Find("Add-Ins")->ControlList()->All();
  ASSERT_EQ(controls.size(), 1U);
  EXPECT_EQ(controls[0]->Caption(), "Find it");
  control->Delete();
  EXPECT_TRUE(memory_->Bars()->Find("Add-Ins")->ControlList()->All().empty());
  EXPECT_EQ(vbe_->CommandBars()->Item("No such bar"), nullptr);
}

TEST_F(IdeAdapterTest, TheActiveCodePaneHandsOverItsSelectionAndItsModule) {
  EXPECT_EQ(vbe_->ActiveCodePane(), nullptr);  // no pane open
  auto& memoryModule = *memory_->Projects()->Find("Billing")->Components()->Find("Tax")->Module();
  memoryModule.CodePane();
  PaneOf(memoryModule)->SelectByUser({3, 7, 3, 12});
  memory_->SetActiveCodePane(PaneOf(memoryModule));
  const auto pane = vbe_->ActiveCodePane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetSelection(), (FindRange{3, 7, 3, 12}));
  EXPECT_EQ(pane->CodeModule()->Lines(3, 1), "  x = Total(1)");
  EXPECT_EQ(pane->CodeModule()->CountOfLines(), 4);
}

TEST_F(IdeAdapterTest, ErrorsCarryTheIdesDescription) {
  failing_->Failures().FailOn("CodeModule.Find", "Out of memory in the code window");
  auto module = vbe_->VBProjects()->Item("Billing")->VBComponents()->Item("Tax")->CodeModule();
  FindRange range;
  try {
    module->Find("x", range, false, false, false);
    FAIL() << "no error";
  } catch (const base::Error& error) {
    EXPECT_EQ(error.Description(), "Out of memory in the code window");
  }
  // Errors of the IDE's own kind, and of late binding itself.
  const struct {
    std::function<void()> call;
    std::string description;
  } cases[] = {
      {[&] { vbe_->VBProjects()->Item("Nope"); }, "Subscript out of range"},
      {[&] { module->Find("a", range, false, true, true); }, "Out of memory in the code window"},
      {[&] { com::GetProperty(standin::MakeVbe(memory_).Get(), L"NoSuchMember"); },
       "Object doesn't support this property or method"},
      {[&] { vbe_->Events()->CommandBarEvents(nullptr); }, "Object required"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.description;
    } catch (const base::Error& error) {
      EXPECT_EQ(error.Description(), c.description);
    }
  }
}

TEST_F(IdeAdapterTest, ProjectNotificationsArriveThroughTheConnectionPoint) {
  auto projects = vbe_->VBProjects();
  std::vector<std::string> seen;
  Subscription added = projects->ItemAdded().Subscribe(
      [&](const std::shared_ptr<VBProject>& p) { seen.push_back("added " + p->Name()); });
  Subscription removed = projects->ItemRemoved().Subscribe(
      [&](const std::shared_ptr<VBProject>& p) { seen.push_back("removed " + p->Name()); });
  Subscription renamed = projects->ItemRenamed().Subscribe(
      [&](const std::shared_ptr<VBProject>& p, const std::string& oldName) {
        seen.push_back("renamed " + oldName + " to " + p->Name());
      });
  memory_->Projects()->Add(std::make_shared<host::memory::MemoryProject>("Third", kStandardExe));
  memory_->Projects()->Rename("Third", "Fourth");
  memory_->Projects()->Remove("Fourth");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"added Third", "renamed Third to Fourth", "removed Fourth"}));
  // The adapter's collection ends its connection when it goes.
  seen.clear();
  projects.reset();
  memory_->Projects()->Add(std::make_shared<host::memory::MemoryProject>("Fifth", kStandardExe));
  EXPECT_TRUE(seen.empty());
}

TEST_F(IdeAdapterTest, MenuClickArrivesWithItsFlagsByReference) {
  auto control = vbe_->CommandBars()->Item("Add-Ins")->Controls()->Add(1);
  auto source = vbe_->Events()->CommandBarEvents(control);
  int clicks = 0;
  Subscription click = source->Click().Subscribe(
      [&](const std::shared_ptr<CommandBarControl>& clicked, bool& handled, bool& cancel) {
        ++clicks;
        EXPECT_NE(clicked, nullptr);
        EXPECT_FALSE(handled);
        EXPECT_FALSE(cancel);
        handled = true;
      });
  const auto& memoryControl = memory_->Bars()->Find("Add-Ins")->ControlList()->All().at(0);
  const auto [handled, cancel] = memory_->EventSources()->ClickControl(memoryControl);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(cancel);
  click.Reset();
  source.reset();
  memory_->EventSources()->ClickControl(memoryControl);
  EXPECT_EQ(clicks, 1);
}

TEST_F(IdeAdapterTest, ObjectsWithoutTheEventsAreATypeMismatch) {
  try {
    WrapCommandBarEvents(standin::MakeVbe(memory_));
    FAIL() << "no error";
  } catch (const base::Error& error) {
    EXPECT_EQ(error.Description(), "Type mismatch");
  }
}

std::string SearchOutline(const std::string& text, const std::shared_ptr<host::VBE>& vbe,
                          const search::SearchOptions& options) {
  search::ResultTree tree;
  search::SearchIntoTree(*vbe->VBProjects(), text, options, tree);
  return search::RenderOutline(tree);
}

TEST_F(IdeAdapterTest, SearchThroughTheAdapterFindsTheSameTreeAsInMemory) {
  const struct {
    const char* text;
    search::SearchOptions options;
  } cases[] = {
      {"total", {}},
      {"Total", {{false, true, false}, true}},
      {"total", {{true, false, false}, false}},
      {"T*(#)", {{false, false, true}, true}},
      {"nowhere", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string direct = SearchOutline(c.text, memory_, c.options);
    EXPECT_EQ(SearchOutline(c.text, vbe_, c.options), direct);
    EXPECT_NE(direct.find(c.text == std::string("nowhere") ? "Not Found" : "hits found"),
              std::string::npos)
        << direct;
  }
}

// ---- Office's VBA editor ---------------------------------------------------------------------

// Three workbooks whose projects all bear VBA's default name, two of them in files of one name,
// one locked; and a Word document.
std::shared_ptr<MemoryVbe> FourDocuments() {
  return IdeBuilder()
      .Document("VBAProject", "C:\\Books\\Ledger.xlsm")
      .Component("ThisWorkbook", kExcelDocumentModule, "' the total\r\nx = 1")
      .Module("Tax", "Function Total()\r\nEnd Function")
      .Document("VBAProject", "C:\\Old\\Ledger.xlsm")
      .Module("Tax", "total = 2")
      .Document("VBAProject", "C:\\Books\\Secret.xlsm")
      .Locked()
      .Module("Hidden", "total")
      .Document("Letters", "Report.docm")
      .Component("ThisDocument", kWordDocumentModule, "Total")
      .Component("UserForm1", kMSForm, "total")
      .Build();
}

class VbaAdapterTest : public ::testing::Test {
 protected:
  VbaAdapterTest()
      : memory_(FourDocuments()), vbe_(WrapVbe(standin::MakeVbe(memory_, standin::Dialect::Vba))) {}

  com::ComApartment apartment_;
  std::shared_ptr<MemoryVbe> memory_;
  std::shared_ptr<host::memory::FailingVbe> failing_;  // between the stand-in and memory_
  std::shared_ptr<host::VBE> vbe_;
};

TEST_F(VbaAdapterTest, TheHostIsToldByTheInterfacesItsObjectsAnswer) {
  EXPECT_EQ(HostKindOfVbe(*vbe_), HostKind::Vba);
  EXPECT_EQ(HostKindOfVbe(*WrapVbe(standin::MakeVbe(memory_))), HostKind::VisualBasic6);
  EXPECT_EQ(HostKindOf(standin::MakeVbe(memory_, standin::Dialect::Vba).Get(), ide::vba::kVBE),
            HostKind::Vba);
  EXPECT_EQ(HostKindOf(standin::MakeVbe(memory_).Get(), ide::vba::kVBE), HostKind::VisualBasic6);
  EXPECT_EQ(HostKindOf(nullptr, ide::vba::kVBE), HostKind::VisualBasic6);
}

TEST_F(VbaAdapterTest, ProjectsAreNamedByTheirDocumentsAndDocumentModulesByTheirApplication) {
  const auto projects = vbe_->VBProjects()->Enumerate();
  std::vector<std::string> names;
  for (const auto& project : projects) {
    names.push_back(project->Name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"VBAProject (Ledger.xlsm)",
                                             "VBAProject (C:\\Old\\Ledger.xlsm)",
                                             "VBAProject (Secret.xlsm)", "Letters (Report.docm)"}));
  EXPECT_EQ(projects[0]->Type(), kHostProject);
  EXPECT_EQ(projects[0]->VBComponents()->Enumerate()[0]->Type(), kExcelDocumentModule);
  EXPECT_EQ(projects[0]->VBComponents()->Enumerate()[1]->Type(), kStdModule);
  const auto word = projects[3]->VBComponents()->Enumerate();
  EXPECT_EQ(word[0]->Type(), kWordDocumentModule);
  EXPECT_EQ(word[1]->Type(), kMSForm);
  // Item by the name the tree knows, not the first "VBAProject".
  auto old = vbe_->VBProjects()->Item("VBAProject (C:\\Old\\Ledger.xlsm)");
  EXPECT_EQ(old->VBComponents()->Item("Tax")->CodeModule()->Lines(1, 1), "total = 2");
  EXPECT_THROW(vbe_->VBProjects()->Item("VBAProject"), base::Error);
}

TEST_F(VbaAdapterTest, ALockedProjectRefusesItsCodeWithTheEditorsError) {
  const auto locked = vbe_->VBProjects()->Item("VBAProject (Secret.xlsm)");
  EXPECT_EQ(locked->Protection(), kProtectionLocked);
  EXPECT_EQ(vbe_->VBProjects()->Item("Letters (Report.docm)")->Protection(), kProtectionNone);
  try {
    locked->VBComponents();
    FAIL() << "a locked project gave its components";
  } catch (const base::Error& error) {
    EXPECT_EQ(error.Code(), base::ErrorCode::kProjectProtected);
    EXPECT_EQ(error.Description(), "Can't perform operation since the project is protected");
  }
}

TEST_F(VbaAdapterTest, SearchAndJumpThroughTheAdapterAsInMemory) {
  // In memory the projects bear the names the document loader gives them, unique.
  memory_->Projects()->All()[1]->SetName("VBAProject (C:\\Old\\Ledger.xlsm)");
  for (const bool procedures : {false, true}) {
    const search::SearchOptions options{{}, procedures};
    const std::string direct = SearchOutline("total", memory_, options);
    EXPECT_EQ(SearchOutline("total", vbe_, options), direct);
    EXPECT_NE(direct.find("summary \"5 hits found.\""), std::string::npos) << direct;
    EXPECT_NE(direct.find("\"VBAProject (Secret.xlsm): locked, not searched\""), std::string::npos);
    EXPECT_NE(direct.find("group \"Microsoft Word Objects\""), std::string::npos);
  }

  search::ResultTree tree;
  search::SearchIntoTree(*vbe_->VBProjects(), "total", {}, tree);
  search::Node& hit = tree.Item("keyVBAProject (C:\\Old\\Ledger.xlsm)/Tax/1/1/1/6");
  const search::HitTarget target = search::FindHitTarget(hit, vbe_);
  ASSERT_EQ(target.jump, search::HitJump::Selected);
  search::SelectHit(target);
  const auto& pane = PaneOf(*memory_->Projects()->All()[1]->Components()->Find("Tax")->Module());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->CurrentSelection(), (FindRange{1, 1, 1, 6}));
  EXPECT_TRUE(pane->PaneWindow()->HasFocus());
}

TEST_F(VbaAdapterTest, ProjectAndMenuEventsComeThroughVbasOwnInterfaces) {
  // VBA's collection offers VBA's dispinterface only, so the adapter must have used it.
  const com::ComPtr<IDispatch> projectsObject = com::RequireObject(
      com::GetProperty(standin::MakeVbe(memory_, standin::Dialect::Vba).Get(), L"VBProjects"));
  com::ComPtr<IConnectionPointContainer> container;
  ASSERT_TRUE(SUCCEEDED(projectsObject->QueryInterface(IID_PPV_ARGS(&container))));
  com::ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(DIID__dispVBProjectsEvents, point.GetAddressOf()),
            CONNECT_E_NOCONNECTION);

  auto projects = vbe_->VBProjects();
  std::vector<std::string> seen;
  Subscription added = projects->ItemAdded().Subscribe(
      [&](const std::shared_ptr<VBProject>&) { seen.emplace_back("added"); });
  Subscription removed = projects->ItemRemoved().Subscribe(
      [&](const std::shared_ptr<VBProject>&) { seen.emplace_back("removed"); });
  Subscription renamed = projects->ItemRenamed().Subscribe(
      [&](const std::shared_ptr<VBProject>&, const std::string& oldName) {
        seen.push_back("renamed " + oldName);
      });
  memory_->Projects()->Add(std::make_shared<host::memory::MemoryProject>("Book2", kHostProject));
  memory_->Projects()->Rename("Book2", "Book3");
  memory_->Projects()->Remove("Book3");
  EXPECT_EQ(seen, (std::vector<std::string>{"added", "renamed Book2", "removed"}));

  auto control = vbe_->CommandBars()->Item("Add-Ins")->Controls()->Add(1);
  auto source = vbe_->Events()->CommandBarEvents(control);
  int clicks = 0;
  Subscription click = source->Click().Subscribe(
      [&](const std::shared_ptr<CommandBarControl>&, bool&, bool&) { ++clicks; });
  memory_->EventSources()->ClickControl(
      memory_->Bars()->Find("Add-Ins")->ControlList()->All().at(0));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tessaly::host::win32
