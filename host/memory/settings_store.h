#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/settings.h"

namespace tessaly::host::memory {

// A settings store held in memory, with the semantics of VB's own: sections keep their keys in
// the order they were first written; keys, sections and titles compare exactly (case-sensitive).
class MemorySettingsStore : public SettingsStore {
 public:
  std::string ReadSetting(const std::string& app, const std::string& section,
                          const std::string& key, const std::string& defaultValue) override;
  void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& value) override;
  SettingPairs ReadAllSettings(const std::string& app, const std::string& section) override;
  void DeleteSection(const std::string& app, const std::string& section) override;

  bool HasSection(const std::string& app, const std::string& section) const;

 private:
  using Section = std::vector<std::pair<std::string, std::string>>;
  std::map<std::pair<std::string, std::string>, Section> sections_;
};

}  // namespace tessaly::host::memory
