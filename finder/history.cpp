#include "finder/history.h"

#include <utility>

#include "base/error.h"

namespace tessaly::finder {

void LoadSearchHistory(ComboBox& box, host::SettingsStore& store) {
  box.Clear();
  host::SettingPairs stored;
  try {
    stored = store.ReadAllSettings(host::kAppTitle, host::kHistorySection);
  } catch (const base::Error&) {
    return;  // a history that cannot be read is an empty one: the window still opens
  }
  for (const auto& [key, value] : stored) {
    // A marker left behind by an interrupted rewrite is no search text.
    if (key == host::kListMarkerKey && value == host::kListMarkerValue) {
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

  // A text the store cannot hold as a key (too long, say) is left out; the list keeps it.
  host::SettingPairs entries;
  for (const std::string& e : box.Entries()) {
    entries.emplace_back(e, e);
  }
  store.RewriteSection(host::kAppTitle, host::kHistorySection, entries, kStoredHistoryLength);
}

void DeleteStoredHistory(host::SettingsStore& store) {
  store.WriteSetting(host::kAppTitle, host::kHistorySection, host::kListMarkerKey,
                     host::kListMarkerValue);
  store.DeleteSection(host::kAppTitle, host::kHistorySection);
}

}  // namespace tessaly::finder
