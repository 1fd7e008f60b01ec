#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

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

// What a list's rewrite writes into its section before deleting it, so that the deletion always
// finds a section (VB programs' way of persisting a list); no entry of the list.
inline constexpr const char* kListMarkerKey = "tmpKey";
inline constexpr const char* kListMarkerValue = "tmpSetting";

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

  // Leaves the section holding the first `limit` of the pairs that the store can hold, in their
  // order, as deleting the section and writing each pair anew would; a pair the store refuses is
  // left out and the next one takes its place. Returns how many pairs it wrote. This does just
  // that: the marker written, the section deleted, the pairs written one by one, so that a reader
  // meanwhile may find no section or a part of it. A store that other processes read at the same
  // time does it so that a reader finds all the old pairs or all the new ones.
  virtual std::size_t RewriteSection(const std::string& app, const std::string& section,
                                     const SettingPairs& pairs, std::size_t limit) {
    WriteSetting(app, section, kListMarkerKey, kListMarkerValue);
    DeleteSection(app, section);
    std::size_t written = 0;
    for (const auto& [key, value] : pairs) {
      if (written == limit) {
        break;
      }
      try {
        WriteSetting(app, section, key, value);
        ++written;
      } catch (const base::Error&) {  // NOLINT(bugprone-empty-catch): the next pair takes its place
      }
    }
    return written;
  }
};

}  // namespace tessaly::host
