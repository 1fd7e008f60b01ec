#pragma once

// The four search option toggles and their persistence in section "Settings".

#include <cstdint>
#include <string_view>

#include "finder/controls.h"
#include "host/settings.h"
#include "search/search_projects.h"

namespace tessaly::finder {

// The toggle state a stored text stands for: "0", "1" or "2" exactly; any other text (empty,
// blanks, signs, other numbers, words) gives 0, off, so that a damaged value cannot stop the
// window from starting.
std::int32_t ParseToggleState(std::string_view stored);

// Sets the toggle from the store (default "0"); the store is only read.
void LoadToggle(host::SettingsStore& store, const char* key, ToggleButton& toggle);

// Stores the toggle's state as decimal text at once.
void StoreToggle(host::SettingsStore& store, const char* key, const ToggleButton& toggle);

// The options the four toggles choose; each is on only in state 1.
search::SearchOptions OptionsOf(const ToggleButton& wholeWord, const ToggleButton& matchCase,
                                const ToggleButton& patternSearch,
                                const ToggleButton& showProcedures);

}  // namespace tessaly::finder
