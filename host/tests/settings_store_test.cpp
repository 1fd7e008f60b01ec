#include "host/memory/settings_store.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace tessaly::host::memory {
namespace {

const std::string kApp = "Tessaly";

TEST(MemorySettingsStore, ReadsTheDefaultUntilWritten) {
  MemorySettingsStore store;
  EXPECT_EQ(store.ReadSetting(kApp, "Settings", "Whole Word", "0"), "0");
  EXPECT_TRUE(store.ReadAllSettings(kApp, "Recent Search").empty());
  store.WriteSetting(kApp, "Settings", "Whole Word", "1");
  EXPECT_EQ(store.ReadSetting(kApp, "Settings", "Whole Word", "0"), "1");
  EXPECT_EQ(store.ReadSetting("Other", "Settings", "Whole Word", "0"), "0");
}

TEST(MemorySettingsStore, KeepsFirstWriteOrderAndARewrittenKeysPlace) {
  MemorySettingsStore store;
  store.WriteSetting(kApp, "Recent Search", "zeta", "zeta");
  store.WriteSetting(kApp, "Recent Search", "alpha", "alpha");
  store.WriteSetting(kApp, "Recent Search", "mid", "mid");
  store.WriteSetting(kApp, "Recent Search", "zeta", "again");
  EXPECT_EQ(store.ReadAllSettings(kApp, "Recent Search"),
            (SettingPairs{{"zeta", "again"}, {"alpha", "alpha"}, {"mid", "mid"}}));
}

TEST(MemorySettingsStore, OrderStartsAfreshAfterDeleteSection) {
  MemorySettingsStore store;
  store.WriteSetting(kApp, "Recent Search", "a", "a");
  store.WriteSetting(kApp, "Recent Search", "b", "b");
  store.DeleteSection(kApp, "Recent Search");
  EXPECT_TRUE(store.ReadAllSettings(kApp, "Recent Search").empty());
  store.WriteSetting(kApp, "Recent Search", "b", "b");
  store.WriteSetting(kApp, "Recent Search", "a", "a");
  EXPECT_EQ(store.ReadAllSettings(kApp, "Recent Search"), (SettingPairs{{"b", "b"}, {"a", "a"}}));
}

TEST(MemorySettingsStore, DeletingAMissingSectionFails) {
  MemorySettingsStore store;
  EXPECT_THROW(store.DeleteSection(kApp, "Recent Search"), base::Error);
  store.WriteSetting(kApp, "Recent Search", "tmpKey", "tmpSetting");
  EXPECT_NO_THROW(store.DeleteSection(kApp, "Recent Search"));
  EXPECT_THROW(store.DeleteSection(kApp, "Recent Search"), base::Error);
}

TEST(MemorySettingsStore, KeysAreCaseSensitive) {
  MemorySettingsStore store;
  store.WriteSetting(kApp, "Recent Search", "abc", "abc");
  store.WriteSetting(kApp, "Recent Search", "ABC", "ABC");
  EXPECT_EQ(store.ReadAllSettings(kApp, "Recent Search"),
            (SettingPairs{{"abc", "abc"}, {"ABC", "ABC"}}));
  EXPECT_EQ(store.ReadSetting(kApp, "Recent Search", "Abc", "0"), "0");
}

}  // namespace
}  // namespace tessaly::host::memory
