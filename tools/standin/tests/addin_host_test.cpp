// Which registered add-ins the stand-in IDE connects when it starts, and with which mode.

#include "tools/standin/app/addin_host.h"

#include <gtest/gtest.h>

namespace tessaly::standin::app {
namespace {

TEST(StartupConnectMode, FollowsLoadBehaviorAndCommandLineSafe) {
  struct Case {
    std::uint32_t loadBehavior;
    bool commandLineSafe;
    std::optional<ConnectMode> normalStart;
    std::optional<ConnectMode> commandLineStart;
  };
  const Case cases[] = {
      {0, false, std::nullopt, std::nullopt},  // loaded only by the user
      {0, true, std::nullopt, std::nullopt},
      {1, false, kStartup, std::nullopt},  // not safe without a user interface
      {1, true, kStartup, kCommandLine},
      {4, true, std::nullopt, kCommandLine},  // the command line only
      {4, false, std::nullopt, std::nullopt},
      {5, true, kStartup, kCommandLine},
      {2, true, std::nullopt, std::nullopt},  // a bit the IDE does not read at start
  };
  for (const Case& c : cases) {
    AddInEntry entry;
    entry.progId = "Some.Connect";
    entry.loadBehavior = c.loadBehavior;
    entry.commandLineSafe = c.commandLineSafe;
    EXPECT_EQ(StartupConnectMode(entry, false), c.normalStart) << c.loadBehavior;
    EXPECT_EQ(StartupConnectMode(entry, true), c.commandLineStart) << c.loadBehavior;
  }
}

// The VBA editor's LoadBehavior: bit 0 loaded, bit 1 at start-up; no command-line start.
TEST(StartupConnectMode, FollowsTheVbaEditorsLoadBehavior) {
  const AddInRegistry vba = VbaAddIns();
  EXPECT_EQ(vba.key, sizeof(void*) == 8 ? L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins64"
                                        : L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins");
  const struct {
    std::uint32_t loadBehavior;
    std::optional<ConnectMode> start;
  } cases[] = {{0, std::nullopt}, {1, std::nullopt}, {2, kStartup}, {3, kStartup}};
  for (const auto& c : cases) {
    AddInEntry entry;
    entry.loadBehavior = c.loadBehavior;
    entry.startupBit = vba.startupBit;
    entry.commandLineBit = vba.commandLineBit;
    entry.commandLineSafe = true;
    EXPECT_EQ(StartupConnectMode(entry, false), c.start) << c.loadBehavior;
    EXPECT_EQ(StartupConnectMode(entry, true), std::nullopt) << c.loadBehavior;
  }
}

}  // namespace
}  // namespace tessaly::standin::app
