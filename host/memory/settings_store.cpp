#include "host/memory/settings_store.h"

#include <algorithm>

#include "base/error.h"

namespace tessaly::host::memory {

std::string MemorySettingsStore::ReadSetting(const std::string& app, const std::string& section,
                                             const std::string& key,
                                             const std::string& defaultValue) {
  const auto found = sections_.find({app, section});
  if (found == sections_.end()) {
    return defaultValue;
  }
  for (const auto& [k, v] : found->second) {
    if (k == key) {
      return v;
    }
  }
  return defaultValue;
}

void MemorySettingsStore::WriteSetting(const std::string& app, const std::string& section,
                                       const std::string& key, const std::string& value) {
  Section& entries = sections_[{app, section}];
  for (auto& [k, v] : entries) {
    if (k == key) {
      v = value;  // a rewritten key keeps its place
      return;
    }
  }
  entries.emplace_back(key, value);
}

SettingPairs MemorySettingsStore::ReadAllSettings(const std::string& app,
                                                  const std::string& section) {
  const auto found = sections_.find({app, section});
  if (found == sections_.end()) {
    return {};
  }
  return found->second;
}

void MemorySettingsStore::DeleteSection(const std::string& app, const std::string& section) {
  if (sections_.erase({app, section}) == 0) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
}

bool MemorySettingsStore::HasSection(const std::string& app, const std::string& section) const {
  return sections_.contains({app, section});
}

}  // namespace tessaly::host::memory
