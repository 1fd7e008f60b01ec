#pragma once

// The settings store of VB programs in the registry, laid out as the VB runtime's SaveSetting
// writes it: HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>, one REG_SZ
// value per key. Settings written by VB programs read back here and the other way round.
//
// ReadAllSettings gives the keys in the order of their first write. Windows enumerates a key's
// values in that order but Wine sorts them by name, so the store also records the order itself:
// in the application's key, a REG_MULTI_SZ value named after the section lists the section's keys
// in the order they were first written. VB's GetAllSettings reads only the section's own values
// and never sees it, VB's DeleteSetting of the whole application removes it with the rest, and a
// section deleted or extended by a VB program is still read correctly: listed keys that are gone
// are skipped, and keys the list does not know follow in the registry's order.
//
// Value names in the registry ignore letter case, so two keys that differ only in case are one
// setting here, as they are for VB.
//
// Another process (a second IDE) may read a section while this one rewrites it. Reading takes a
// section that changes or goes meanwhile as it finds it, and RewriteSection changes the section
// in place, so that a reader finds all the old pairs or all the new ones (both, at worst), never a
// part: the new pairs are written first, then their order in one value, and only then do the
// stale pairs go. The registry offers no more: its transactions are not there under Wine
// (RegCreateKeyTransacted answers ERROR_CALL_NOT_IMPLEMENTED).

#include <cstddef>
#include <string>

#include "host/settings.h"

namespace tessaly::host::win32 {

class RegistrySettingsStore : public host::SettingsStore {
 public:
  // The settings of VB programs; a test may pass another root below HKEY_CURRENT_USER.
  explicit RegistrySettingsStore(std::wstring root = L"Software\\VB and VBA Program Settings");

  std::string ReadSetting(const std::string& app, const std::string& section,
                          const std::string& key, const std::string& defaultValue) override;
  void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& value) override;
  host::SettingPairs ReadAllSettings(const std::string& app, const std::string& section) override;
  void DeleteSection(const std::string& app, const std::string& section) override;
  std::size_t RewriteSection(const std::string& app, const std::string& section,
                             const host::SettingPairs& pairs, std::size_t limit) override;

 private:
  std::wstring AppPath(const std::string& app) const;

  std::wstring root_;
};

}  // namespace tessaly::host::win32
