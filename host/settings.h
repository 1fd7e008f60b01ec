#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tessaly::host {

// Where Tessaly keeps its values in the store: one application title, which is also the caption
// of its message boxes, and two sections.
inline constexpr const char* kAppTitle = "Tessaly";
// The four toggles' states and the window's reopen flag.
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kWholeWordKey = "Whole Word";
inline constexpr const char* kMatchCaseKey = "Match Case";
inline constexpr const char* kPatternSearchKey = "Pattern Search";
inline constexpr const char* kShowProceduresKey = "Show Procedures";
inline constexpr const char* kDisplayOnConnectKey = "DisplayOnConnect";
// The search history: one key per entry, key and value both the entry's text.
inline constexpr const char* kHistorySection = "Recent Search";

using SettingPairs = std::vector<std::pair<std::string, std::string>>;

// The per-user settings store of VB programs: text values addressed by application title,
// section and key. A failure throws base::Error.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The stored text, or defaultValue when the section or the key is missing.
  virtual std::string ReadSetting(const std::string& app, const std::string& section,
                                  const std::string& key, const std::string& defaultValue) = 0;
  // Creates the section and the key as needed and replaces an earlier value.
  virtual void WriteSetting(const std::string& app, const std::string& section,
                            const std::string& key, const std::string& value) = 0;
  // The section's (key, value) pairs in the order the keys were first written since the section
  // was created; empty for a missing section.
  virtual SettingPairs ReadAllSettings(const std::string& app, const std::string& section) = 0;
  // Removes the section with all its keys; a missing section is an error.
  virtual void DeleteSection(const std::string& app, const std::string& section) = 0;
};

}  // namespace tessaly::host
