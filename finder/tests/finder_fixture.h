#pragma once

// A finder document in a tool window of an in-memory IDE, driven as a user would drive it.

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "finder/udui.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/recording_platform.h"
#include "search/tree_outline.h"

namespace tessaly::finder::testing {

// A settings store that refuses the writes a predicate picks, as a store refuses a key it cannot
// hold, and can fail to read a section; everything else goes to an in-memory store.
class RefusingStore : public host::SettingsStore {
 public:
  using Refuse = std::function<bool(const std::string& section, const std::string& key)>;

  std::string ReadSetting(const std::string& app, const std::string& section,
                          const std::string& key, const std::string& defaultValue) override {
    return store.ReadSetting(app, section, key, defaultValue);
  }
  void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& value) override {
    if (refuse && refuse(section, key)) {
      throw base::Error("The store cannot hold this key");
    }
    store.WriteSetting(app, section, key, value);
  }
  host::SettingPairs ReadAllSettings(const std::string& app, const std::string& section) override {
    if (unreadable) {
      throw base::Error("The section cannot be read now");
    }
    return store.ReadAllSettings(app, section);
  }
  void DeleteSection(const std::string& app, const std::string& section) override {
    store.DeleteSection(app, section);
  }

  host::memory::MemorySettingsStore store;
  Refuse refuse;
  bool unreadable = false;  // while set, reading a whole section fails
};

// An expected block of text written as a raw string that starts on the line after its opening.
inline std::string Block(const char* text) {
  std::string s(text);
  if (!s.empty() && s.front() == '\n') {
    s.erase(0, 1);
  }
  return s;
}

class FinderFixture {
 public:
  FinderFixture() = default;

  // Creates the document as the IDE does, then hands it the IDE and shows it.
  udUI& Open(const std::shared_ptr<host::memory::MemoryVbe>& ide) { return Open(ide, ide); }
  // The same with the IDE reached through facade (the failing decorator over it, say).
  udUI& Open(std::shared_ptr<host::memory::MemoryVbe> ide,
             const std::shared_ptr<host::VBE>& facade) {
    vbe = std::move(ide);
    document = std::make_unique<udUI>(settings, platform);
    document->TreeView1().SetHWnd(kTreeHandle);
    document->SetVBInstance(facade);
    document->SetPrjs(facade->VBProjects());
    document->Shown();
    return *document;
  }
  // Types text into an emptied search box and presses Enter.
  void SearchFor(const std::string& text) {
    document->Combo1().EditText("");
    document->Combo1().Type(text);
    PressEnter();
  }
  std::int16_t PressEnter() { return document->Combo1().RaiseKeyPress(13); }
  std::string Outline() const { return search::RenderOutline(document->TreeView1().Nodes()); }
  host::SettingPairs Stored(const std::string& section) {
    return settings->store.ReadAllSettings("Tessaly", section);
  }

  static constexpr host::WindowHandle kTreeHandle = 0x77;

  std::shared_ptr<RefusingStore> settings = std::make_shared<RefusingStore>();
  std::shared_ptr<host::memory::RecordingPlatform> platform =
      std::make_shared<host::memory::RecordingPlatform>();
  std::shared_ptr<host::memory::MemoryVbe> vbe;
  std::unique_ptr<udUI> document;
};

}  // namespace tessaly::finder::testing
