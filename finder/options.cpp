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

void LoadToggle(host::SettingsStore& store, const char* app, const char* key,
                ToggleButton& toggle) {
  toggle.SetValue(ParseToggleState(store.ReadSetting(app, kSettingsSection, key, "0")));
}

void StoreToggle(host::SettingsStore& store, const char* app, const char* key,
                 const ToggleButton& toggle) {
  store.WriteSetting(app, kSettingsSection, key, std::to_string(toggle.Value()));
}

}  // namespace tessaly::finder
