// Connecting to and disconnecting from the IDE: what each connect mode and stored flag leave, the
// restore at start-up completion, the flag written at disconnection, and the failures on the way.

#include <gtest/gtest.h>

#include <functional>

#include "addin_fixture.h"

namespace tessaly::addin::testing {
namespace {

const std::vector<std::optional<std::string>> kStoredFlags = {std::nullopt, "1",  "0",
                                                              " 1",         "01", "yes"};
const std::vector<std::int32_t> kConnectModes = {0, 1, 2, 3, 7};

std::string Describe(std::int32_t mode, const std::optional<std::string>& flag) {
  return "mode " + std::to_string(mode) + ", flag " + (flag ? "\"" + *flag + "\"" : "missing");
}

TEST(OnConnection, EachModeAndStoredFlag) {
  for (const std::int32_t mode : kConnectModes) {
    for (const auto& flag : kStoredFlags) {
      SCOPED_TRACE(Describe(mode, flag));
      AddInFixture ide;
      ide.store->StoreFlag(flag);
      const bool flagSet = flag == "1";
      const bool menuExpected = mode != 2;
      const bool shownAtConnection = mode == 2 || (mode == 0 && flagSet);

      ide.ConnectWithMode(mode);

      EXPECT_EQ(ide.connect->VBInstance(), ide.vbe);
      EXPECT_TRUE(ide.MessageBoxes().empty());
      EXPECT_EQ(ide.store->log, mode == 0
                                    ? std::vector<std::string>{"read Tessaly/Settings default 0"}
                                    : std::vector<std::string>{});
      ASSERT_EQ(ide.MenuItems().size(), menuExpected ? 1U : 0U);
      if (menuExpected) {
        const auto item = ide.MenuItems()[0];
        EXPECT_EQ(item->Caption(), "Orvik Code Finder");
        EXPECT_EQ(item->ControlType(), 1);
        const auto source = ide.vbe->Events()->CommandBarEvents(item);
        EXPECT_EQ(ide.connect->MenuHandler(), source);
        EXPECT_EQ(source->Click().ListenerCount(), 1U);
      } else {
        EXPECT_EQ(ide.connect->MenuHandler(), nullptr);
      }
      EXPECT_EQ(ide.ToolWindows().size(), shownAtConnection ? 1U : 0U);
      EXPECT_EQ(ide.WindowShown(), shownAtConnection);
      EXPECT_EQ(ide.connect->FormDisplayed(), shownAtConnection);

      // Start-up completion reopens the window on the flag alone, whatever the mode was.
      ide.connect->OnStartupComplete({});
      EXPECT_EQ(ide.WindowShown(), shownAtConnection || flagSet);
      EXPECT_EQ(ide.ToolWindows().size(), shownAtConnection || flagSet ? 1U : 0U);
      EXPECT_TRUE(ide.MessageBoxes().empty());
    }
  }
}

TEST(OnConnection, ModeOneOpensTheWindowAtStartupCompletionNotBefore) {
  AddInFixture ide;
  ide.store->StoreFlag("1");
  ide.ConnectWithMode(1);
  EXPECT_TRUE(ide.ToolWindows().empty());
  ide.connect->OnStartupComplete({});
  EXPECT_TRUE(ide.WindowShown());
  EXPECT_EQ(ide.store->log, std::vector<std::string>{"read Tessaly/Settings default 0"});
}

TEST(OnStartupComplete, AnUnreadableStoreReachesTheCaller) {
  AddInFixture ide;
  ide.ConnectWithMode(1);
  ide.store->failure = "Permission denied";
  EXPECT_THROW(ide.connect->OnStartupComplete({}), base::Error);
  EXPECT_TRUE(ide.ToolWindows().empty());
  EXPECT_TRUE(ide.MessageBoxes().empty());
}

TEST(OnConnection, MenuClickShowsTheWindow) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ASSERT_EQ(ide.MenuItems().size(), 1U);
  EXPECT_EQ(ide.Click(ide.MenuItems()[0]), std::make_pair(false, false));
  EXPECT_TRUE(ide.WindowShown());
  EXPECT_TRUE(ide.connect->FormDisplayed());
}

// A failure ends OnConnection with one message box (none from the command line); what came before
// it stays.
struct ConnectionFailure {
  const char* name;
  std::int32_t mode;
  bool addInsBar;
  std::function<void(AddInFixture&)> arrange;
  std::function<std::shared_ptr<host::Object>(AddInFixture&)> application;
  std::string message;
  std::size_t menuItems;
  bool vbInstanceKept;
  bool clicksSubscribed;
};

TEST(OnConnection, EndsAtTheFirstFailureWithAMessageBoxExceptFromTheCommandLine) {
  const auto nothing = [](AddInFixture&) {};
  const auto theIde = [](AddInFixture& ide) -> std::shared_ptr<host::Object> {
    return ide.application;
  };
  const auto mainWindow = [](AddInFixture& ide) -> std::shared_ptr<host::Object> {
    return ide.vbe->Main();
  };
  const auto none = [](AddInFixture&) -> std::shared_ptr<host::Object> { return nullptr; };
  const std::vector<ConnectionFailure> cases = {
      {"application is a window, mode 0", 0, true, nothing, mainWindow, "Type mismatch", 0, false,
       false},
      {"application is a window, mode 2", 2, true, nothing, mainWindow, "Type mismatch", 0, false,
       false},
      {"no application, mode 0", 0, true, nothing, none,
       "Object variable or With block variable not set", 0, false, false},
      {"no Add-Ins bar", 0, false, nothing, theIde, "Object required", 0, true, false},
      {"menu item cannot be added", 0, true,
       [](AddInFixture& ide) { ide.UseFailingIde().FailOn("CommandBarControls.Add", "Denied"); },
       theIde, "Object required", 0, true, false},
      {"no click source", 0, true,
       [](AddInFixture& ide) {
         ide.UseFailingIde().FailOn("Events.CommandBarEvents", "Method 'CommandBarEvents' failed");
       },
       theIde, "Method 'CommandBarEvents' failed", 1, true, false},
      {"settings store unreadable", 0, true,
       [](AddInFixture& ide) { ide.store->failure = "Permission denied"; }, theIde,
       "Permission denied", 1, true, true},
      // From the command line (an unattended build) the failure ends the connection silently.
      {"application is a window, mode 3", 3, true, nothing, mainWindow, "", 0, false, false},
      {"no application, mode 3", 3, true, nothing, none, "", 0, false, false},
      {"no click source, mode 3", 3, true,
       [](AddInFixture& ide) {
         ide.UseFailingIde().FailOn("Events.CommandBarEvents", "Method 'CommandBarEvents' failed");
       },
       theIde, "", 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddInFixture ide(c.addInsBar ? StandardIde() : StandardIde().WithoutAddInsBar());
    ide.store->StoreFlag("1");  // a restore would follow if the connection went on
    c.arrange(ide);

    ide.connect->OnConnection(c.application(ide), c.mode, nullptr, {});

    EXPECT_EQ(ide.MessageBoxes(), c.message.empty()
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Tessaly: " + c.message});
    EXPECT_EQ(ide.MenuItems().size(), c.menuItems);
    EXPECT_TRUE(ide.ToolWindows().empty());
    EXPECT_FALSE(ide.connect->FormDisplayed());
    EXPECT_EQ(ide.connect->VBInstance() != nullptr, c.vbInstanceKept);
    EXPECT_EQ(ide.connect->MenuHandler() != nullptr, c.clicksSubscribed);
  }
}

TEST(OnConnection, WithoutAnAddInsBarAShowStillWorks) {
  AddInFixture ide(StandardIde().WithoutAddInsBar());
  ide.ConnectWithMode(0);
  ASSERT_EQ(ide.MessageBoxes().size(), 1U);
  ide.connect->Show();
  EXPECT_TRUE(ide.WindowShown());
}

TEST(OnConnection, ExternalClientWithoutTheAddInEnteredShowsNoMessage) {
  AddInFixture ide(IdeBuilder().Project("Project1"));
  ide.ConnectWithMode(2);
  EXPECT_TRUE(ide.MessageBoxes().empty());
  EXPECT_TRUE(ide.ToolWindows().empty());
  EXPECT_TRUE(ide.connect->FormDisplayed());
}

// What the stored flag reads after a session that ends in each way.
struct Session {
  const char* name;
  std::int32_t mode;
  std::function<void(AddInFixture&)> actions;
  std::string flagWritten;
};

TEST(OnDisconnection, WritesTheFlagOnceFromFormDisplayed) {
  const std::vector<Session> sessions = {
      {"never shown", 0, [](AddInFixture&) {}, "0"},
      {"shown", 0, [](AddInFixture& ide) { ide.connect->Show(); }, "1"},
      {"shown by a menu click", 0, [](AddInFixture& ide) { ide.Click(ide.MenuItems().at(0)); },
       "1"},
      {"shown, then closed by the user", 0,
       [](AddInFixture& ide) {
         ide.connect->Show();
         ide.ToolWindows().at(0).window->CloseByUser();
       },
       "1"},
      {"shown, then hidden", 0,
       [](AddInFixture& ide) {
         ide.connect->Show();
         ide.connect->Hide();
       },
       "0"},
      {"external client", 2, [](AddInFixture&) {}, "1"},
      {"external client, then hidden", 2, [](AddInFixture& ide) { ide.connect->Hide(); }, "0"},
  };
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.name);
    AddInFixture ide;
    ide.ConnectWithMode(session.mode);
    session.actions(ide);
    ide.store->log.clear();

    ide.connect->OnDisconnection(1, {});

    EXPECT_EQ(ide.store->log,
              std::vector<std::string>{"write Tessaly/Settings " + session.flagWritten});
    EXPECT_EQ(ide.store->Flag(), session.flagWritten);
    EXPECT_FALSE(ide.connect->FormDisplayed());
    EXPECT_EQ(ide.connect->gWinWindow(), nullptr);
    EXPECT_TRUE(ide.MenuItems().empty());
    EXPECT_TRUE(ide.MessageBoxes().empty());
  }
}

TEST(OnDisconnection, WindowClosedByTheUserReopensAtTheNextConnection) {
  auto store = std::make_shared<FlagStore>();
  {
    AddInFixture first(StandardIde(), store);
    first.ConnectWithMode(0);
    first.Click(first.MenuItems().at(0));
    first.ToolWindows().at(0).window->CloseByUser();
    first.connect->OnDisconnection(0, {});
  }
  AddInFixture next(StandardIde(), store);
  next.ConnectWithMode(0);
  EXPECT_TRUE(next.WindowShown());
  EXPECT_EQ(next.MenuItems().size(), 1U);
}

TEST(OnDisconnection, AFailingStepDoesNotStopTheNext) {
  {
    SCOPED_TRACE("menu item cannot be deleted");
    AddInFixture ide;
    host::memory::FailureInjector& failures = ide.UseFailingIde();
    ide.ConnectWithMode(0);
    ide.connect->Show();
    failures.FailOn("CommandBarControl.Delete", "Automation error");
    ide.connect->OnDisconnection(0, {});
    EXPECT_EQ(ide.MenuItems().size(), 1U);
    EXPECT_EQ(ide.store->Flag(), "1");
    EXPECT_FALSE(ide.connect->FormDisplayed());
    EXPECT_EQ(ide.connect->gWinWindow(), nullptr);
  }
  {
    SCOPED_TRACE("flag cannot be written");
    AddInFixture ide;
    ide.ConnectWithMode(0);
    ide.connect->Show();
    ide.store->failure = "Permission denied";
    ide.connect->OnDisconnection(0, {});
    EXPECT_TRUE(ide.MenuItems().empty());
    EXPECT_EQ(ide.connect->gWinWindow(), nullptr);
  }
  {
    SCOPED_TRACE("never connected");
    AddInFixture ide;
    ide.connect->OnDisconnection(0, {});
    EXPECT_EQ(ide.store->Flag(), "0");
  }
  {
    SCOPED_TRACE("external client: no menu item to delete");
    AddInFixture ide;
    ide.ConnectWithMode(2);
    ide.connect->OnDisconnection(0, {});
    EXPECT_EQ(ide.store->Flag(), "1");
    EXPECT_EQ(ide.connect->gWinWindow(), nullptr);
    EXPECT_TRUE(ide.MessageBoxes().empty());
  }
}

TEST(OnDisconnection, KeepsTheIdeAndTheClickSource) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  const auto source = ide.connect->MenuHandler();
  ide.connect->OnDisconnection(0, {});
  EXPECT_EQ(ide.connect->VBInstance(), ide.vbe);
  EXPECT_EQ(ide.connect->MenuHandler(), source);
  EXPECT_EQ(source->Click().ListenerCount(), 1U);
  // The subscription goes with the Connect object.
  ide.connect.reset();
  EXPECT_EQ(source->Click().ListenerCount(), 0U);
}

TEST(OnDisconnection, TheDocumentLetsGoOfTheIde) {
  AddInFixture ide;
  ide.ConnectWithMode(0);
  ide.connect->Show();
  const auto document = ide.Document();
  ASSERT_TRUE(document);
  ASSERT_EQ(document->VBInstance(), ide.vbe);
  ide.connect->OnDisconnection(0, {});
  EXPECT_EQ(document->VBInstance(), nullptr);
  EXPECT_EQ(document->Prjs(), nullptr);
  EXPECT_TRUE(document->Connect().expired());
  // The project collection's notifications no longer reach the document.
  document->TreeView1().Nodes().Add("key1", "a hit", "Code");
  ide.vbe->Projects()->Rename("Project1", "Renamed");
  EXPECT_EQ(document->TreeView1().Nodes().Count(), 1);

  // A new connection and Show hand the references back.
  ide.ConnectWithMode(0);
  ide.connect->Show();
  EXPECT_EQ(document->VBInstance(), ide.vbe);
  EXPECT_NE(document->Prjs(), nullptr);
}

TEST(OnConnection, ASecondConnectionLeavesOneMenuItemThatTheDisconnectionRemoves) {
  for (const std::int32_t secondMode : {0, 1, 3}) {
    SCOPED_TRACE(::testing::Message() << "second mode " << secondMode);
    AddInFixture ide;
    ide.ConnectWithMode(0);
    ide.ConnectWithMode(secondMode);
    ASSERT_EQ(ide.MenuItems().size(), 1U);
    EXPECT_TRUE(ide.Click(ide.MenuItems()[0]) == std::make_pair(false, false));
    EXPECT_TRUE(ide.WindowShown());  // the remaining item is the one that is handled
    ide.connect->OnDisconnection(0, {});
    EXPECT_TRUE(ide.MenuItems().empty());
  }
}

}  // namespace
}  // namespace tessaly::addin::testing
