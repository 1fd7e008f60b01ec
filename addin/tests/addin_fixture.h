#pragma once

// An IDE held in memory with the add-in entered under "Tessaly.Connect", the document class
// "Tessaly.udUI" made creatable, a settings store that records what the add-in reads and writes,
// and a Connect that is not yet connected.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/connect.h"
#include "base/error.h"
#include "finder/udui.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/failing_ide.h"
#include "host/memory/testing/recording_platform.h"

namespace tessaly::addin::testing {

using host::memory::IdeBuilder;
using host::memory::MemoryCommandBarControl;
using host::memory::MemoryVbe;
using host::memory::RecordingPlatform;
using host::memory::ToolWindowRecord;

// A settings store in memory that logs each use of the key "DisplayOnConnect" (the document's own
// keys go unlogged) and can be made to fail on it.
class FlagStore : public host::SettingsStore {
 public:
  std::string ReadSetting(const std::string& app, const std::string& section,
                          const std::string& key, const std::string& defaultValue) override {
    if (key == "DisplayOnConnect") {
      log.push_back("read " + app + "/" + section + " default " + defaultValue);
      if (failure) {
        throw base::Error(*failure);
      }
    }
    return inner.ReadSetting(app, section, key, defaultValue);
  }
  void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& value) override {
    if (key == "DisplayOnConnect") {
      log.push_back("write " + app + "/" + section + " " + value);
      if (failure) {
        throw base::Error(*failure);
      }
    }
    inner.WriteSetting(app, section, key, value);
  }
  host::SettingPairs ReadAllSettings(const std::string& app, const std::string& section) override {
    return inner.ReadAllSettings(app, section);
  }
  void DeleteSection(const std::string& app, const std::string& section) override {
    inner.DeleteSection(app, section);
  }

  // The stored flag as it was left, or nullopt when it was never written.
  std::optional<std::string> Flag() {
    const std::string missing = "<missing>";
    std::string value = inner.ReadSetting("Tessaly", "Settings", "DisplayOnConnect", missing);
    return value == missing ? std::nullopt : std::optional<std::string>(value);
  }
  void StoreFlag(const std::optional<std::string>& value) {
    if (value) {
      inner.WriteSetting("Tessaly", "Settings", "DisplayOnConnect", *value);
    }
  }

  host::memory::MemorySettingsStore inner;
  std::vector<std::string> log;
  std::optional<std::string> failure;  // while set, every use of the flag fails with it
};

inline IdeBuilder StandardIde() {
  return IdeBuilder()
      .Project("Project1")
      .Module("Module1", "Sub A()\r\nEnd Sub")
      .AddIn("Tessaly.Connect");
}

struct AddInFixture {
  explicit AddInFixture(IdeBuilder builder = StandardIde(),
                        std::shared_ptr<FlagStore> sharedStore = std::make_shared<FlagStore>())
      : store(std::move(sharedStore)),
        platform(std::make_shared<RecordingPlatform>()),
        vbe(builder.Build()),
        application(vbe),
        connect(std::make_shared<Connect>(store, platform)) {
    vbe->ToolWindows()->RegisterDocumentClass(
        "Tessaly.udUI", [store = store, platform = platform]() -> std::shared_ptr<host::Object> {
          return std::make_shared<finder::udUI>(store, platform);
        });
  }
  AddInFixture(const AddInFixture&) = delete;
  AddInFixture& operator=(const AddInFixture&) = delete;
  // The IDE closes: each document it holds terminates and lets go of the IDE, which ends the
  // cycle of the IDE holding the document and the document holding the IDE.
  ~AddInFixture() {
    for (const auto& record : ToolWindows()) {
      if (auto document = std::dynamic_pointer_cast<finder::udUI>(record.document)) {
        document->Terminate();
        document->SetVBInstance(nullptr);
      }
    }
  }

  void ConnectWithMode(std::int32_t mode) { connect->OnConnection(application, mode, nullptr, {}); }
  // From now on the add-in is given the IDE through the failing decorator over it, whose
  // failures these are.
  host::memory::FailureInjector& UseFailingIde() {
    auto failing = std::make_shared<host::memory::FailingVbe>(vbe);
    application = failing;
    return failing->Failures();
  }

  // The controls on the IDE's "Add-Ins" bar.
  std::vector<std::shared_ptr<MemoryCommandBarControl>> MenuItems() const {
    const auto bar = vbe->Bars()->Find("Add-Ins");
    return bar ? bar->ControlList()->All()
               : std::vector<std::shared_ptr<MemoryCommandBarControl>>{};
  }
  // Every tool window the IDE has made.
  const std::vector<ToolWindowRecord>& ToolWindows() const {
    return vbe->ToolWindows()->ToolWindows();
  }
  // The one tool window made so far is visible.
  bool WindowShown() const {
    return ToolWindows().size() == 1 && ToolWindows()[0].window->IsVisible();
  }
  std::shared_ptr<finder::udUI> Document() const {
    return ToolWindows().empty()
               ? nullptr
               : std::dynamic_pointer_cast<finder::udUI>(ToolWindows()[0].document);
  }
  // The user clicks the control; returns handled and cancel default as the listeners left them.
  std::pair<bool, bool> Click(const std::shared_ptr<MemoryCommandBarControl>& control) const {
    return vbe->EventSources()->ClickControl(control);
  }
  std::vector<std::string> MessageBoxes() const {
    std::vector<std::string> boxes;
    for (const auto& box : platform->messageBoxes) {
      boxes.push_back(box.caption + ": " + box.text);
    }
    return boxes;
  }

  std::shared_ptr<FlagStore> store;
  std::shared_ptr<RecordingPlatform> platform;
  std::shared_ptr<MemoryVbe> vbe;
  std::shared_ptr<host::VBE> application;  // what the add-in is given: vbe, or the failing IDE
  std::shared_ptr<Connect> connect;
};

}  // namespace tessaly::addin::testing
