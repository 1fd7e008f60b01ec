#include "host/win32/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "com/com.h"
#include "com/unicode.h"
#include "com/win.h"

namespace tessaly::host::win32 {
namespace {

// The tests keep their settings under an application title of their own.
constexpr const char* kApp = "Tessaly Store Tests";
const std::wstring kRoot = L"Software\\VB and VBA Program Settings";
const std::wstring kAppPath = kRoot + L"\\Tessaly Store Tests";

// Writes a value the way VB's SaveSetting does: a REG_SZ value named by the key in the section.
void SaveSettingAsVb(const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) {
  com::UniqueHkey sectionKey;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (kAppPath + L"\\" + section).c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, sectionKey.Out(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(sectionKey.Get(), key.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// Reads a value the way VB's GetSetting does; nullopt-like empty marker when missing.
std::wstring GetSettingAsVb(const std::wstring& section, const std::wstring& key) {
  wchar_t buffer[256] = {};
  DWORD bytes = sizeof buffer;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, (kAppPath + L"\\" + section).c_str(),
                                      key.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &bytes);
  return status == ERROR_SUCCESS ? std::wstring(buffer) : L"<missing>";
}

// The value names of a section as VB's GetAllSettings enumerates them.
std::vector<std::wstring> ValueNamesAsVb(const std::wstring& section) {
  std::vector<std::wstring> names;
  com::UniqueHkey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (kAppPath + L"\\" + section).c_str(), 0, KEY_READ,
                    key.Out()) != ERROR_SUCCESS) {
    return names;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumValueW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name, length);
  }
  return names;
}

class RegistrySettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kAppPath.c_str()); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kAppPath.c_str()); }

  RegistrySettingsStore store_;
};

TEST_F(RegistrySettingsStoreTest, MissingSectionsAndKeysReadAsTheDefault) {
  EXPECT_EQ(store_.ReadSetting(kApp, "Settings", "Whole Word", "0"), "0");
  EXPECT_TRUE(store_.ReadAllSettings(kApp, "Recent Search").empty());
  store_.WriteSetting(kApp, "Settings", "Match Case", "1");
  EXPECT_EQ(store_.ReadSetting(kApp, "Settings", "Whole Word", "0"), "0");
  EXPECT_EQ(store_.ReadSetting(kApp, "Settings", "Match Case", "0"), "1");
}

TEST_F(RegistrySettingsStoreTest, WritesTheLayoutOfVbsSaveSetting) {
  store_.WriteSetting(kApp, "Settings", "DisplayOnConnect", "1");
  store_.WriteSetting(kApp, "Recent Search", "Größe", "Größe");
  EXPECT_EQ(GetSettingAsVb(L"Settings", L"DisplayOnConnect"), L"1");
  EXPECT_EQ(GetSettingAsVb(L"Recent Search", L"Gr\u00f6\u00dfe"), L"Gr\u00f6\u00dfe");
  // The section holds the settings and nothing else.
  EXPECT_EQ(ValueNamesAsVb(L"Settings"), std::vector<std::wstring>{L"DisplayOnConnect"});
}

TEST_F(RegistrySettingsStoreTest, ReadsWhatVbWrote) {
  SaveSettingAsVb(L"Settings", L"Whole Word", L"1");
  EXPECT_EQ(store_.ReadSetting(kApp, "Settings", "Whole Word", "0"), "1");
}

TEST_F(RegistrySettingsStoreTest, ReadAllSettingsGivesFirstWriteOrder) {
  // Names chosen so that sorting by name would give another order.
  const std::vector<std::string> keys = {"zeta", "Alpha", "mid", "beta", "Zulu", "0"};
  for (const auto& key : keys) {
    store_.WriteSetting(kApp, "Recent Search", key, key + " value");
  }
  store_.WriteSetting(kApp, "Recent Search", "Alpha", "rewritten");  // keeps its place
  const SettingPairs pairs = store_.ReadAllSettings(kApp, "Recent Search");
  ASSERT_EQ(pairs.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(pairs[i].first, keys[i]);
    EXPECT_EQ(pairs[i].second, keys[i] == "Alpha" ? "rewritten" : keys[i] + " value");
  }
}

TEST_F(RegistrySettingsStoreTest, KeysThatVbWroteComeInTheirOrderAndBeforeLaterOnes) {
  SaveSettingAsVb(L"Recent Search", L"b", L"1");
  SaveSettingAsVb(L"Recent Search", L"a", L"2");
  store_.WriteSetting(kApp, "Recent Search", "0 newest", "3");
  const SettingPairs pairs = store_.ReadAllSettings(kApp, "Recent Search");
  ASSERT_EQ(pairs.size(), 3U);
  // Whatever order the registry gives for VB's two keys, ours comes after them.
  EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>("0 newest", "3")));
  // The registry's own order for the keys VB wrote.
  const auto vbOrder = ValueNamesAsVb(L"Recent Search");
  std::vector<std::wstring> expected;
  for (const auto& name : vbOrder) {
    if (name != L"0 newest") {
      expected.push_back(name);
    }
  }
  EXPECT_EQ(com::Widen(pairs[0].first), expected[0]);
  EXPECT_EQ(com::Widen(pairs[1].first), expected[1]);
}

TEST_F(RegistrySettingsStoreTest, DeleteSectionRemovesTheKeysAndTheirOrder) {
  store_.WriteSetting(kApp, "Recent Search", "tmpKey", "tmpSetting");
  store_.WriteSetting(kApp, "Recent Search", "old", "old");
  store_.DeleteSection(kApp, "Recent Search");
  EXPECT_TRUE(ValueNamesAsVb(L"Recent Search").empty());
  EXPECT_EQ(GetSettingAsVb(L"Recent Search", L"old"), L"<missing>");

  store_.WriteSetting(kApp, "Recent Search", "second", "2");
  store_.WriteSetting(kApp, "Recent Search", "first", "1");
  const SettingPairs pairs = store_.ReadAllSettings(kApp, "Recent Search");
  EXPECT_EQ(pairs, (SettingPairs{{"second", "2"}, {"first", "1"}}));
}

TEST_F(RegistrySettingsStoreTest, DeletingAMissingSectionFails) {
  EXPECT_THROW(store_.DeleteSection(kApp, "Nothing here"), base::Error);
}

TEST_F(RegistrySettingsStoreTest, SectionDeletedByVbStartsAfresh) {
  store_.WriteSetting(kApp, "Recent Search", "one", "1");
  store_.WriteSetting(kApp, "Recent Search", "two", "2");
  // VB's DeleteSetting removes the section key only; the recorded order stays behind.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (kAppPath + L"\\Recent Search").c_str()),
            ERROR_SUCCESS);
  EXPECT_TRUE(store_.ReadAllSettings(kApp, "Recent Search").empty());
  store_.WriteSetting(kApp, "Recent Search", "two", "2");
  store_.WriteSetting(kApp, "Recent Search", "one", "1");
  EXPECT_EQ(store_.ReadAllSettings(kApp, "Recent Search"),
            (SettingPairs{{"two", "2"}, {"one", "1"}}));
}

TEST_F(RegistrySettingsStoreTest, KeysDifferingOnlyInCaseAreOneSetting) {
  store_.WriteSetting(kApp, "Recent Search", "Find", "Find");
  store_.WriteSetting(kApp, "Recent Search", "find", "find");
  const SettingPairs pairs = store_.ReadAllSettings(kApp, "Recent Search");
  ASSERT_EQ(pairs.size(), 1U);
  EXPECT_EQ(pairs[0].second, "find");
}

// A rewrite in place leaves what deleting the section and writing each pair anew leaves: the same
// pairs in the same order and the same count written, whatever the section held before.
TEST_F(RegistrySettingsStoreTest, ARewriteLeavesWhatDeletingAndWritingAnewLeaves) {
  const std::string tooLong(20000, 'x');  // more than a value's name can hold
  const struct {
    const char* what;
    SettingPairs before;
    SettingPairs pairs;
    std::size_t limit;
  } cases[] = {
      {"a new section", {}, {{"b", "b"}, {"a", "a"}}, 10},
      {"old entries, some again, in a new order",
       {{"x", "x"}, {"y", "y"}, {"z", "z"}},
       {{"z", "z"}, {"new", "new"}, {"x", "x"}},
       10},
      {"more pairs than the limit", {}, {{"1", "1"}, {"2", "2"}, {"3", "3"}}, 2},
      {"a name too long: the next pair takes its place",
       {{"old", "old"}},
       {{tooLong, tooLong}, {"a", "a"}, {"b", "b"}},
       2},
      {"a marker left behind", {{"tmpKey", "tmpSetting"}, {"a", "a"}}, {{"a", "a"}}, 10},
      {"a name again in another letter case",
       {{"find", "find"}},
       {{"Find", "Find"}, {"other", "other"}},
       10},
      {"no pairs", {{"a", "a"}}, {}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rewrite = [&](bool inPlace) {
      RegDeleteTreeW(HKEY_CURRENT_USER, kAppPath.c_str());
      for (const auto& [key, value] : c.before) {
        store_.WriteSetting(kApp, "Recent Search", key, value);
      }
      const std::size_t written =
          inPlace ? store_.RewriteSection(kApp, "Recent Search", c.pairs, c.limit)
                  : store_.SettingsStore::RewriteSection(kApp, "Recent Search", c.pairs, c.limit);
      return std::make_pair(written, store_.ReadAllSettings(kApp, "Recent Search"));
    };
    EXPECT_EQ(rewrite(true), rewrite(false));
  }
}

bool HoldsAll(const SettingPairs& found, const SettingPairs& expected) {
  for (const auto& pair : expected) {
    if (std::find(found.begin(), found.end(), pair) == found.end()) {
      return false;
    }
  }
  return true;
}

// A second IDE reads the history while this one rewrites it, again and again: each read finds all
// the pairs of one list or of the other, and none fails.
TEST_F(RegistrySettingsStoreTest, AReaderDuringRewritesFindsAllTheOldPairsOrAllTheNewOnes) {
  const auto list = [](const std::string& stem, std::size_t padding) {
    SettingPairs pairs;
    for (int i = 0; i < 10; ++i) {
      const std::string key = stem + std::to_string(i) + std::string(padding, '.');
      pairs.emplace_back(key, key);
    }
    return pairs;
  };
  // Names of very different lengths: what a reader measured for the one is too short for the other.
  const SettingPairs lists[] = {list("short", 0), list("long", 300)};
  store_.RewriteSection(kApp, "Recent Search", lists[0], 10);
  std::atomic<bool> writing{true};
  std::atomic<int> reads{0};
  std::vector<std::string> faults;  // the reader's until it is joined
  std::thread reader([&] {
    RegistrySettingsStore other;  // registry handles of its own
    while (writing) {
      try {
        const SettingPairs found = other.ReadAllSettings(kApp, "Recent Search");
        if (!HoldsAll(found, lists[0]) && !HoldsAll(found, lists[1])) {
          faults.push_back("a part of a list: " + std::to_string(found.size()) + " pairs");
        }
      } catch (const base::Error& error) {
        faults.emplace_back(error.what());
      }
      ++reads;
    }
  });
  std::size_t last = 0;
  for (int i = 1; i <= 20000 && (i <= 300 || reads < 300); ++i) {
    last = static_cast<std::size_t>(i % 2);
    store_.RewriteSection(kApp, "Recent Search", lists[last], 10);
  }
  writing = false;
  reader.join();
  EXPECT_GE(reads, 300);
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << reads
                              << " reads, the first: " << (faults.empty() ? "" : faults.front());
  EXPECT_EQ(store_.ReadAllSettings(kApp, "Recent Search"), lists[last]);
}

}  // namespace
}  // namespace tessaly::host::win32
