#pragma once

// The search history: the entries of the search box, most recent first, and their stored copy in
// section "Recent Search" (at most 10 entries, key and value both the entry text).

#include <cstddef>
#include <string>

#include "finder/controls.h"
#include "host/settings.h"

namespace tessaly::finder {

inline constexpr std::size_t kStoredHistoryLength = 10;

// Fills the box's list from the stored copy, in stored order; the text is emptied first.
void LoadSearchHistory(ComboBox& box, host::SettingsStore& store);

// Puts text at the top of the list (removing an equal entry, compared case-sensitively), selects
// it, and rewrites the stored copy with the first entries of the list. An entry the store refuses
// to hold is skipped and the next one takes its place, so that up to 10 entries are kept; the list
// itself keeps every entry.
void AddToSearchHistory(ComboBox& box, host::SettingsStore& store, std::string text);

// Removes the stored copy; the section need not exist.
void DeleteStoredHistory(host::SettingsStore& store);

}  // namespace tessaly::finder
