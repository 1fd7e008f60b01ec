#include "addin/connect.h"

#include <exception>
#include <utility>

#include "addin/code_window_text.h"
#include "base/error.h"
#include "finder/udui.h"

namespace tessaly::addin {

namespace {

constexpr std::int32_t kConnectModeExternal = 2;
constexpr std::int32_t kConnectModeAfterStartup = 0;
constexpr std::int32_t kConnectModeCommandLine = 3;

// Runs one step; a failure skips the rest of that step without a message.
template <class Step>
void Guarded(Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): skipping is the contract
  }
}

}  // namespace

Connect::Connect(std::shared_ptr<host::SettingsStore> settings,
                 std::shared_ptr<host::Platform> platform)
    : settings_(std::move(settings)), platform_(std::move(platform)) {}

Connect::~Connect() = default;

// ---- Connection notifications ----------------------------------------------------------------

void Connect::OnConnection(const std::shared_ptr<host::Object>& application,
                           std::int32_t connectMode,
                           const std::shared_ptr<host::Object>& /*addInInst*/,
                           const CustomArgs& /*custom*/) {
  try {
    // An empty reference is kept as it is, as the IDE's Set does; a later step then fails on it.
    auto vbe = std::dynamic_pointer_cast<host::VBE>(application);
    if (application && !vbe) {
      throw base::Error(base::ErrorCode::kTypeMismatch);
    }
    vbInstance_ = std::move(vbe);

    if (connectMode == kConnectModeExternal) {
      Show();
    } else {
      // A repeated connection first removes the earlier connection's item, so that no item stays
      // behind that nothing removes.
      Guarded([&] { DeleteMenuItem(); });
      addInMenuItem_ = AddToAddInCommandBar(kWindowCaption);
      // No menu item reaches the IDE as no control, and the IDE's error ends the connection here.
      SetMenuHandler(Vbe().Events()->CommandBarEvents(addInMenuItem_));
      // A host without the code window's context menu gets no item there, and says nothing.
      Guarded([&] { AddCodeWindowItem(); });
    }

    if (connectMode == kConnectModeAfterStartup && DisplayOnConnect()) {
      Show();
    }
  } catch (const std::exception& error) {
    // Loaded from the command line (an unattended build), nobody would close a message box.
    if (connectMode != kConnectModeCommandLine) {
      platform_->MessageBox(error.what(), host::kAppTitle);
    }
  }
}

void Connect::OnStartupComplete(const CustomArgs& /*custom*/) {
  if (DisplayOnConnect()) {
    Show();
  }
}

void Connect::OnDisconnection(std::int32_t /*removeMode*/, const CustomArgs& /*custom*/) {
  Guarded([&] { DeleteMenuItem(); });
  Guarded([&] { DeleteCodeWindowItem(); });
  // The document lets go of the IDE, which holds the document's window.
  Guarded([&] { Document().ReleaseIde(); });
  Guarded([&] {
    if (formDisplayed_) {
      settings_->WriteSetting(host::kAppTitle, host::kSettingsSection, host::kDisplayOnConnectKey,
                              "1");
      formDisplayed_ = false;
    } else {
      settings_->WriteSetting(host::kAppTitle, host::kSettingsSection, host::kDisplayOnConnectKey,
                              "0");
    }
  });
  gWinWindow_.reset();
}

void Connect::DeleteMenuItem() {
  if (addInMenuItem_) {
    addInMenuItem_->Delete();
    addInMenuItem_.reset();
  }
}

void Connect::AddCodeWindowItem() {
  DeleteCodeWindowItem();
  codeWindowItem_ = AddToCommandBar(kCodeWindowBar, kCodeWindowCaption);
  if (!codeWindowItem_) {
    return;
  }
  auto source = Vbe().Events()->CommandBarEvents(codeWindowItem_);
  host::Subscription click = host::Required(source).Click().Subscribe(
      [this](const std::shared_ptr<host::CommandBarControl>&, bool&, bool&) {
        CodeWindowItem_Click();
      });
  codeWindowHandler_ = {std::move(source), std::move(click)};
}

void Connect::DeleteCodeWindowItem() {
  codeWindowHandler_ = {};
  if (codeWindowItem_) {
    const auto item = std::move(codeWindowItem_);
    item->Delete();
  }
}

void Connect::OnAddInsUpdate(const CustomArgs& /*custom*/) {}

void Connect::OnBeginShutdown(const CustomArgs& /*custom*/) {}

bool Connect::DisplayOnConnect() {
  return settings_->ReadSetting(host::kAppTitle, host::kSettingsSection, host::kDisplayOnConnectKey,
                                "0") == "1";
}

// ---- Tool window and menu command ------------------------------------------------------------

void Connect::Show() {
  if (!gWinWindow_) {
    Guarded([&] { CreateToolWindow(); });
  }
  Guarded([&] { Document().SetVBInstance(vbInstance_); });
  Guarded([&] { Document().SetPrjs(Vbe().VBProjects()); });
  Guarded([&] { Document().SetConnect(weak_from_this()); });
  formDisplayed_ = true;
  Guarded([&] { Window().SetVisible(true); });
}

void Connect::CreateToolWindow() {
  host::VBE& vbe = Vbe();
  const auto addIn = vbe.Addins()->Item(kAddInProgId);
  std::shared_ptr<host::Object> document = finderDocument_;
  auto window = vbe.Windows()->CreateToolWindow(addIn, kDocumentProgId, kWindowCaption,
                                                kPositionGuid, document);
  auto finder = std::dynamic_pointer_cast<finder::udUI>(document);
  if (!finder || !window) {
    throw base::Error(base::ErrorCode::kTypeMismatch);
  }
  finderDocument_ = std::move(finder);
  gWinWindow_ = std::move(window);
}

void Connect::Hide() {
  formDisplayed_ = false;
  Guarded([&] { Window().SetVisible(false); });
}

std::shared_ptr<host::CommandBarControl> Connect::AddToAddInCommandBar(
    const std::string& sCaption) {
  return AddToCommandBar(kAddInsBar, sCaption);
}

std::shared_ptr<host::CommandBarControl> Connect::AddToCommandBar(const char* barName,
                                                                  const std::string& caption) {
  try {
    const auto bar = Vbe().CommandBars()->Item(barName);
    if (!bar) {
      return nullptr;
    }
    auto control = bar->Controls()->Add(kButtonControl);
    host::Required(control).SetCaption(caption);
    return control;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void Connect::SetMenuHandler(std::shared_ptr<host::CommandBarEvents> source) {
  host::Subscription click;
  if (source) {
    // The subscription is a member of this object, so it ends before this object does.
    click = source->Click().Subscribe(
        [this](const std::shared_ptr<host::CommandBarControl>& control, bool& handled,
               bool& cancelDefault) { MenuHandler_Click(control, handled, cancelDefault); });
  }
  menuHandler_.click = std::move(click);
  menuHandler_.source = std::move(source);
}

void Connect::MenuHandler_Click(const std::shared_ptr<host::CommandBarControl>& /*control*/,
                                bool& /*handled*/, bool& /*cancelDefault*/) {
  Show();
}

void Connect::CodeWindowItem_Click() {
  std::string text;
  // Without an open code pane (or one that cannot be read) the window shows with nothing searched.
  Guarded([&] {
    if (const auto pane = Vbe().ActiveCodePane()) {
      text = SearchTextOf(*pane);
    }
  });
  Show();
  if (text.empty() || !finderDocument_) {
    return;
  }
  try {
    finderDocument_->SearchFor(std::move(text));
  } catch (const std::exception& error) {
    platform_->MessageBox(error.what(), host::kAppTitle);
  }
}

// ---- References that must hold an object -----------------------------------------------------

host::VBE& Connect::Vbe() const {
  return host::Required(vbInstance_);
}

finder::udUI& Connect::Document() const {
  return host::Required(finderDocument_);
}

host::Window& Connect::Window() const {
  return host::Required(gWinWindow_);
}

}  // namespace tessaly::addin
