#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tessaly::host {

using SettingPairs = std::vector<std::pair<std::string, std::string>>;

// The per-user settings store of VB programs: text values addressed by application title,
// section and key. A failure throws HostError.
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
