#pragma once

// The add-in object that the IDE loads ("Tessaly.Connect"). It keeps the IDE's root object,
// puts the menu item "Orvik Code Finder" into the IDE's "Add-Ins" menu, and creates, shows and
// hides the dockable tool window that holds the finder document. It reaches the IDE, the settings
// store and the platform only through host/.
//
// A Connect is owned by a std::shared_ptr (make_shared): each Show hands the document a weak
// reference to this object. It holds the IDE, the click source and the document until it is
// destroyed, and the menu item and the tool window until the disconnection (which also makes the
// document let go of the IDE, so that no cycle through the IDE keeps either alive). The COM class
// wraps one Connect and forwards the five IDTExtensibility2 notifications and the members of its
// public interface to the methods below.
//
// Failures: OnConnection reports its first failure in a message box (none from the command line)
// and returns; Show, Hide,
// OnDisconnection and AddToAddInCommandBar swallow failures step by step and never throw. Only
// OnStartupComplete lets a failure of the settings store travel to its caller.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addin/names.h"
#include "host/ide.h"
#include "host/platform.h"
#include "host/settings.h"
#include "host/signal.h"

namespace tessaly::finder {
class udUI;
}

namespace tessaly::addin {

// The caption of the tool window and of the menu item.
inline constexpr const char* kWindowCaption = kDisplayName;
// Where the IDE keeps the tool window's place; the same on every call.
inline constexpr const char* kPositionGuid = "{5D0C3E7A-9B41-4F62-A8D3-1E6B2C9F7A45}";
// The menu bar that receives the menu item, and the control type of the item (a button).
inline constexpr const char* kAddInsBar = "Add-Ins";
inline constexpr std::int32_t kButtonControl = 1;
// The context menu of the IDE's code windows, and the item the add-in puts there.
inline constexpr const char* kCodeWindowBar = "Code Window";
inline constexpr const char* kCodeWindowCaption = "Find with Orvik Code Finder";

// The IDE's `custom` array of the connection notifications. Tessaly never reads it.
using CustomArgs = std::vector<std::string>;

class Connect : public host::Object, public std::enable_shared_from_this<Connect> {
 public:
  Connect(std::shared_ptr<host::SettingsStore> settings, std::shared_ptr<host::Platform> platform);
  Connect(const Connect&) = delete;
  Connect& operator=(const Connect&) = delete;
  ~Connect() override;

  // ---- Connection notifications (IDTExtensibility2) ----

  // Keeps application (which must be the IDE's VBE) as VBInstance. ConnectMode 2 (an external
  // client) shows the tool window at once; every other mode adds the menu item (removing the item
  // of an earlier connection first) and subscribes to its clicks, then adds "Find with Orvik Code
  // Finder" to the code window's context menu where the IDE has one (silently skipped where not),
  // and mode 0 then reopens the window when "DisplayOnConnect" reads "1". The first failure ends
  // the call with a message box showing the error's description, caption "Tessaly", except from the
  // command line (mode 3), where it ends the call silently; what the earlier steps did stays.
  // addInInst and custom are not used. Throws only what the message box itself throws.
  void OnConnection(const std::shared_ptr<host::Object>& application, std::int32_t connectMode,
                    const std::shared_ptr<host::Object>& addInInst, const CustomArgs& custom);
  // Reopens the tool window when "DisplayOnConnect" reads "1". A failure of the settings store
  // travels to the caller (as base::Error).
  void OnStartupComplete(const CustomArgs& custom);
  // Removes the menu items, makes the document let go of the IDE, writes "DisplayOnConnect" ("1"
  // when the window was displayed, else "0") and lets go of the tool window; each step on its own
  // guard. Never throws.
  void OnDisconnection(std::int32_t removeMode, const CustomArgs& custom);
  // Do nothing.
  void OnAddInsUpdate(const CustomArgs& custom);
  void OnBeginShutdown(const CustomArgs& custom);

  // ---- Tool window and menu command ----

  // Creates the tool window on first use, hands the document VBInstance, the project collection
  // and this object, and makes the window visible. Each step on its own guard; never throws.
  void Show();
  // Sets FormDisplayed to false and hides the window, each on its own guard; never throws.
  void Hide();
  // A new button with the caption at the end of the IDE's "Add-Ins" bar; nullptr when there is
  // no such bar or any step fails (a button added before the failure stays). Never throws.
  std::shared_ptr<host::CommandBarControl> AddToAddInCommandBar(const std::string& sCaption);

  // ---- Public members ----

  // True from a Show until the next Hide or the disconnection.
  bool FormDisplayed() const { return formDisplayed_; }
  void SetFormDisplayed(bool displayed) { formDisplayed_ = displayed; }

  // The IDE's root object; nullptr before the connection.
  const std::shared_ptr<host::VBE>& VBInstance() const { return vbInstance_; }
  void SetVBInstance(std::shared_ptr<host::VBE> vbe) { vbInstance_ = std::move(vbe); }

  // The tool window; nullptr until a Show creates it and after the disconnection.
  const std::shared_ptr<host::Window>& gWinWindow() const { return gWinWindow_; }
  void SetgWinWindow(std::shared_ptr<host::Window> window) { gWinWindow_ = std::move(window); }

  // The click source of the menu item. Setting it moves the subscription of the click handler to
  // the new source (none for nullptr).
  const std::shared_ptr<host::CommandBarEvents>& MenuHandler() const { return menuHandler_.source; }
  void SetMenuHandler(std::shared_ptr<host::CommandBarEvents> source);

 private:
  // A click source with the subscription of MenuHandler_Click to its Click.
  struct SubscribedClickSource {
    std::shared_ptr<host::CommandBarEvents> source;
    host::Subscription click;
  };

  // The menu item's click: shows the window; handled and cancelDefault stay as they are.
  void MenuHandler_Click(const std::shared_ptr<host::CommandBarControl>& control, bool& handled,
                         bool& cancelDefault);
  // The code window's item: shows the window and searches for the active code pane's selection,
  // or the word at its caret, as Enter in the search box does (nothing is searched when the caret
  // touches no word). A failing search is shown in a message box.
  void CodeWindowItem_Click();

  // A new button with the caption at the end of the bar; nullptr when there is no such bar or
  // any step fails (a button added before the failure stays). Never throws.
  std::shared_ptr<host::CommandBarControl> AddToCommandBar(const char* barName,
                                                           const std::string& caption);
  // Deletes the menu item, if there is one, and forgets it.
  void DeleteMenuItem();
  // Puts the code window's item in place of an earlier one and subscribes to its clicks.
  void AddCodeWindowItem();
  void DeleteCodeWindowItem();
  // The stored "DisplayOnConnect" flag is set (exactly "1").
  bool DisplayOnConnect();
  // Step 1 of Show: the window and its document, kept only when every part succeeds.
  void CreateToolWindow();
  // VBInstance, FinderDocument and gWinWindow, or the IDE's "object not set"
  // error when they hold nothing.
  host::VBE& Vbe() const;
  finder::udUI& Document() const;
  host::Window& Window() const;

  std::shared_ptr<host::SettingsStore> settings_;
  std::shared_ptr<host::Platform> platform_;

  bool formDisplayed_ = false;
  std::shared_ptr<host::VBE> vbInstance_;
  std::shared_ptr<host::Window> gWinWindow_;
  std::shared_ptr<host::CommandBarControl> addInMenuItem_;
  std::shared_ptr<finder::udUI> finderDocument_;
  SubscribedClickSource menuHandler_;
  std::shared_ptr<host::CommandBarControl> codeWindowItem_;
  SubscribedClickSource codeWindowHandler_;
};

}  // namespace tessaly::addin
