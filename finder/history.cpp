#include "finder/history.h"

#include <utility>

#include "base/error.h"

namespace tessaly::finder {

namespace {

// Written before the section is deleted, so that the delete always finds a section.
constexpr const char* kTempKey = "tmpKey";
constexpr const char* kTempValue = "tmpSetting";

}  // namespace

void LoadSearchHistory(ComboBox& box, host::SettingsStore& store) {
  box.Clear();
  for (const auto& [key, value] : store.ReadAllSettings(host::kAppTitle, host::kHistorySection)) {
    // A marker left behind by an interrupted rewrite is no search text.
    if (key == kTempKey && value == kTempValue) {
      continue;
    }
    box.AddItem(key);
  }
}

void AddToSearchHistory(ComboBox& box, host::SettingsStore& store, std::string entry) {
  // entry is a copy: the box's own text may change below.
  for (std::int32_t i = 0; i < box.ListCount(); ++i) {
    if (box.Entries()[static_cast<std::size_t>(i)] == entry) {
      box.RemoveItem(i);
      break;
    }
  }
  box.AddItem(std::move(entry), 0);
  box.SetListIndex(0);

  DeleteStoredHistory(store);
  std::size_t stored = 0;
  for (const std::string& e : box.Entries()) {
    if (stored == kStoredHistoryLength) {
      break;
    }
    try {
      store.WriteSetting(host::kAppTitle, host::kHistorySection, e, e);
      ++stored;
    } catch (const base::Error&) {
      // The store cannot hold this text as a key (too long, say); the list keeps it.
    }
  }
}

void DeleteStoredHistory(host::SettingsStore& store) {
  store.WriteSetting(host::kAppTitle, host::kHistorySection, kTempKey, kTempValue);
  store.DeleteSection(host::kAppTitle, host::kHistorySection);
}

}  // namespace tessaly::finder
