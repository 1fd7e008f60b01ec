// The tool window (Show, Hide), the menu item (AddToAddInCommandBar) and its click.

#include <gtest/gtest.h>

#include <regex>

#include "addin_fixture.h"

namespace tessaly::addin::testing {
namespace {

// The document holds the three references that Show hands it.
void ExpectHandedOver(AddInFixture& ide) {
  const auto document = ide.Document();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->VBInstance(), ide.application);
  EXPECT_EQ(document->Prjs(), ide.application->VBProjects());
  EXPECT_EQ(document->Connect().lock(), ide.connect);
}

TEST(Show, FirstShowCreatesTheToolWindowAndHandsTheDocumentOver) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ide.connect->Show();

  ASSERT_EQ(ide.ToolWindows().size(), 1U);
  const ToolWindowRecord& record = ide.ToolWindows()[0];
  EXPECT_EQ(record.progId, "Tessaly.udUI");
  EXPECT_EQ(record.caption, "Orvik Code Finder");
  EXPECT_TRUE(std::regex_match(
      record.guidPosition,
      std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
      << record.guidPosition;
  EXPECT_TRUE(record.window->IsVisible());
  EXPECT_EQ(ide.connect->gWinWindow(), record.window);
  EXPECT_TRUE(ide.connect->FormDisplayed());
  ExpectHandedOver(ide);
  EXPECT_TRUE(ide.MessageBoxes().empty());
}

TEST(Show, DocumentFollowsTheProjectCollection) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ide.connect->Show();
  auto& tree = ide.Document()->TreeView1().Nodes();
  tree.Add("key1", "a hit", "Code");
  ide.vbe->Projects()->Rename("Project1", "Renamed");
  EXPECT_EQ(tree.Count(), 0);
}

TEST(Show, ASecondShowCreatesNoSecondWindowAndHandsTheReferencesAgain) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ide.connect->Show();
  const auto document = ide.Document();
  document->SetVBInstance(nullptr);
  document->SetPrjs(nullptr);
  document->SetConnect({});

  ide.connect->Show();

  ASSERT_EQ(ide.ToolWindows().size(), 1U);
  EXPECT_EQ(ide.Document(), document);
  EXPECT_TRUE(ide.WindowShown());
  ExpectHandedOver(ide);
}

TEST(Show, AfterTheUserClosedTheWindowShowsTheSameWindowAgain) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ide.connect->Show();
  ide.ToolWindows()[0].window->CloseByUser();
  EXPECT_TRUE(ide.connect->FormDisplayed());  // the IDE's own closing leaves it set

  ide.connect->Show();
  EXPECT_TRUE(ide.WindowShown());
}

TEST(Show, IdeWithoutTheAddInCreatesNoWindowAndTriesAgainNextTime) {
  AddInFixture ide(IdeBuilder().Project("Project1").AddIn("Other.Connect"));
  ide.ConnectWithMode(0);
  ide.connect->Show();
  EXPECT_TRUE(ide.ToolWindows().empty());
  EXPECT_TRUE(ide.connect->FormDisplayed());
  EXPECT_EQ(ide.connect->gWinWindow(), nullptr);
  EXPECT_TRUE(ide.MessageBoxes().empty());

  ide.vbe->AddinList()->Add("Tessaly.Connect");
  ide.connect->Show();
  EXPECT_TRUE(ide.WindowShown());
  ExpectHandedOver(ide);
}

// One step of the first Show fails; the steps after it still run, and a later Show completes.
struct ShowFailure {
  const char* operation;
  bool windowMade;
  bool visible;
  bool prjsHanded;
};

TEST(Show, AFailingStepDoesNotStopTheNext) {
  const std::vector<ShowFailure> cases = {
      {"VBE.Addins", false, false, false},   {"Addins.Item", false, false, false},
      {"VBE.Windows", false, false, false},  {"Windows.CreateToolWindow", false, false, false},
      {"VBE.VBProjects", true, true, false}, {"Window.Visible", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    AddInFixture ide;
    host::memory::FailureInjector& failures = ide.UseFailingIde();
    ide.ConnectWithMode(0);
    failures.FailOn(c.operation, "Automation error");

    ide.connect->Show();

    EXPECT_EQ(ide.ToolWindows().size(), c.windowMade ? 1U : 0U);
    EXPECT_EQ(ide.connect->gWinWindow() != nullptr, c.windowMade);
    EXPECT_EQ(ide.WindowShown(), c.visible);
    EXPECT_TRUE(ide.connect->FormDisplayed());
    if (c.windowMade) {
      EXPECT_EQ(ide.Document()->VBInstance(), ide.application);
      EXPECT_EQ(ide.Document()->Connect().lock(), ide.connect);
      EXPECT_EQ(ide.Document()->Prjs() != nullptr, c.prjsHanded);
    }
    EXPECT_TRUE(ide.MessageBoxes().empty());

    failures.Clear(c.operation);
    ide.connect->Show();
    EXPECT_TRUE(ide.WindowShown());
    ExpectHandedOver(ide);
  }
}

TEST(Show, BeforeTheConnectionDoesNothingButSetFormDisplayed) {
  AddInFixture ide;
  ide.connect->Show();
  EXPECT_TRUE(ide.connect->FormDisplayed());
  EXPECT_TRUE(ide.ToolWindows().empty());
  EXPECT_EQ(ide.connect->gWinWindow(), nullptr);
}

TEST(Show, ADocumentOfAnotherClassIsNotKept) {
  AddInFixture ide;
  ide.vbe->ToolWindows()->RegisterDocumentClass(
      "Tessaly.udUI", []() -> std::shared_ptr<host::Object> {
        return std::make_shared<host::memory::MemoryAddIn>("Not.A.Document");
      });
  ide.ConnectWithMode(0);
  ide.connect->Show();
  EXPECT_EQ(ide.connect->gWinWindow(), nullptr);
  EXPECT_TRUE(ide.connect->FormDisplayed());
  EXPECT_TRUE(ide.MessageBoxes().empty());
}

TEST(Hide, BeforeAnyShowOnlyClearsFormDisplayed) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ide.connect->SetFormDisplayed(true);
  ide.connect->Hide();
  EXPECT_FALSE(ide.connect->FormDisplayed());
  EXPECT_TRUE(ide.ToolWindows().empty());
  EXPECT_TRUE(ide.MessageBoxes().empty());
}

TEST(Hide, HidesTheWindowAndTheNextShowBringsTheSameOneBack) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ide.connect->Show();
  const auto window = ide.connect->gWinWindow();
  ide.connect->Hide();
  EXPECT_FALSE(ide.connect->FormDisplayed());
  EXPECT_FALSE(ide.ToolWindows()[0].window->IsVisible());
  EXPECT_EQ(ide.connect->gWinWindow(), window);

  ide.connect->Show();
  EXPECT_TRUE(ide.WindowShown());
  EXPECT_EQ(ide.connect->gWinWindow(), window);
}

TEST(Hide, AFailingWindowStillClearsFormDisplayed) {
  AddInFixture ide;
  host::memory::FailureInjector& failures = ide.UseFailingIde();
  ide.ConnectWithMode(0);
  ide.connect->Show();
  failures.FailOn("Window.Visible", "Automation error");
  ide.connect->Hide();
  EXPECT_FALSE(ide.connect->FormDisplayed());
  EXPECT_TRUE(ide.MessageBoxes().empty());
}

TEST(AddToAddInCommandBar, AddsACaptionedButtonEachCall) {
  AddInFixture ide;
  ide.connect->SetVBInstance(ide.vbe);
  const std::string caption = "First";
  const auto first = ide.connect->AddToAddInCommandBar(caption);
  const auto second = ide.connect->AddToAddInCommandBar("Second");

  ASSERT_EQ(ide.MenuItems().size(), 2U);
  EXPECT_EQ(first, ide.MenuItems()[0]);
  EXPECT_EQ(second, ide.MenuItems()[1]);
  EXPECT_EQ(ide.MenuItems()[0]->Caption(), "First");
  EXPECT_EQ(ide.MenuItems()[1]->Caption(), "Second");
  EXPECT_EQ(ide.MenuItems()[0]->ControlType(), 1);
  EXPECT_EQ(caption, "First");
}

TEST(AddToAddInCommandBar, ReturnsNoObjectOnAnyFailure) {
  struct Case {
    const char* name;
    bool addInsBar;
    bool connected;
    const char* failing;  // nullptr: no injected failure
    std::size_t itemsLeft;
  };
  const std::vector<Case> cases = {
      {"no Add-Ins bar", false, true, nullptr, 0},
      {"not connected", true, false, nullptr, 0},
      {"command bars unavailable", true, true, "VBE.CommandBars", 0},
      {"bar lookup fails", true, true, "CommandBars.Item", 0},
      {"controls unavailable", true, true, "CommandBar.Controls", 0},
      {"button cannot be added", true, true, "CommandBarControls.Add", 0},
      {"caption cannot be set", true, true, "CommandBarControl.Caption", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddInFixture ide(c.addInsBar ? StandardIde() : StandardIde().WithoutAddInsBar());
    host::memory::FailureInjector& failures = ide.UseFailingIde();
    if (c.connected) {
      ide.connect->SetVBInstance(ide.application);
    }
    if (c.failing != nullptr) {
      failures.FailOn(c.failing, "Automation error");
    }
    EXPECT_EQ(ide.connect->AddToAddInCommandBar("Orvik Code Finder"), nullptr);
    EXPECT_EQ(ide.MenuItems().size(), c.itemsLeft);
    EXPECT_TRUE(ide.MessageBoxes().empty());
  }
}

TEST(MenuHandler, AClickShowsTheSameWindowAgain) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  const auto item = ide.MenuItems().at(0);
  ide.Click(item);
  const auto window = ide.connect->gWinWindow();
  ide.connect->Hide();

  ide.Click(item);
  EXPECT_TRUE(ide.WindowShown());
  EXPECT_EQ(ide.connect->gWinWindow(), window);
  EXPECT_TRUE(ide.connect->FormDisplayed());

  ide.ToolWindows()[0].window->CloseByUser();
  ide.Click(item);
  EXPECT_TRUE(ide.WindowShown());
}

TEST(MenuHandler, LeavesBothFlagsAsTheyCame) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  const auto item = ide.MenuItems().at(0);
  for (const bool flags : {false, true}) {
    bool handled = flags;
    bool cancelDefault = flags;
    ide.connect->MenuHandler()->Click().Raise(item, handled, cancelDefault);
    EXPECT_EQ(handled, flags);
    EXPECT_EQ(cancelDefault, flags);
  }
  EXPECT_TRUE(ide.WindowShown());
}

TEST(MenuHandler, SettingItMovesTheSubscription) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  const auto item = ide.MenuItems().at(0);
  const auto first = ide.connect->MenuHandler();
  const auto other = ide.connect->AddToAddInCommandBar("Other");
  const auto second = ide.vbe->Events()->CommandBarEvents(other);

  ide.connect->SetMenuHandler(second);
  EXPECT_EQ(first->Click().ListenerCount(), 0U);
  EXPECT_EQ(second->Click().ListenerCount(), 1U);
  ide.Click(item);
  EXPECT_TRUE(ide.ToolWindows().empty());
  ide.Click(ide.MenuItems().at(1));
  EXPECT_TRUE(ide.WindowShown());

  ide.connect->SetMenuHandler(nullptr);
  EXPECT_EQ(second->Click().ListenerCount(), 0U);
  EXPECT_EQ(ide.connect->MenuHandler(), nullptr);
}

}  // namespace
}  // namespace tessaly::addin::testing
