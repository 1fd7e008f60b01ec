#include "finder/options.h"

#include <string>

namespace tessaly::finder {

std::int32_t ParseToggleState(std::string_view stored) {
  if (stored == "1") {
    return 1;
  }
  if (stored == "2") {
    return 2;
  }
  return 0;
}

void LoadToggle(host::SettingsStore& store, const char* key, ToggleButton& toggle) {
  toggle.SetValue(
      ParseToggleState(store.ReadSetting(host::kAppTitle, host::kSettingsSection, key, "0")));
}

void StoreToggle(host::SettingsStore& store, const char* key, const ToggleButton& toggle) {
  store.WriteSetting(host::kAppTitle, host::kSettingsSection, key, std::to_string(toggle.Value()));
}

search::SearchOptions OptionsOf(const ToggleButton& wholeWord, const ToggleButton& matchCase,
                                const ToggleButton& patternSearch,
                                const ToggleButton& showProcedures) {
  return {{wholeWord.IsOn(), matchCase.IsOn(), patternSearch.IsOn()}, showProcedures.IsOn()};
}

}  // namespace tessaly::finder
