#pragma once

// The four search option toggles and their persistence in section "Settings".

#include <cstdint>
#include <string_view>

#include "finder/controls.h"
#include "host/settings.h"

namespace tessaly::finder {

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kWholeWordKey = "Whole Word";
inline constexpr const char* kMatchCaseKey = "Match Case";
inline constexpr const char* kPatternSearchKey = "Pattern Search";
inline constexpr const char* kShowProceduresKey = "Show Procedures";

// The toggle state a stored text stands for: "0", "1" or "2" exactly; any other text (empty,
// blanks, signs, other numbers, words) gives 0, off, so that a damaged value cannot stop the
// window from starting.
std::int32_t ParseToggleState(std::string_view stored);

// Sets the toggle from the store (default "0"); the store is only read.
void LoadToggle(host::SettingsStore& store, const char* app, const char* key, ToggleButton& toggle);

// Stores the toggle's state as decimal text at once.
void StoreToggle(host::SettingsStore& store, const char* app, const char* key,
                 const ToggleButton& toggle);

}  // namespace tessaly::finder
