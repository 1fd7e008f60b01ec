#pragma once

// The stand-in IDE's two small modal dialogs: a prompt for one line of text (renaming a project)
// and the Add-In Manager. Each runs its own message loop, with the dialog keys (Tab, Enter,
// Escape) handled as in a dialog box, while the owner is disabled.

#include <optional>
#include <string>

#include "com/win.h"
#include "tools/standin/app/addin_host.h"

namespace tessaly::standin::app {

void RegisterDialogClass(HINSTANCE instance);

// The text entered, or nothing when the user cancelled.
std::optional<std::wstring> PromptForText(HWND owner, const std::wstring& title,
                                          const std::wstring& prompt, const std::wstring& text);

// The Add-In Manager: lists the registered add-ins by FriendlyName with their Description and
// state; on OK loads (connect mode 0) and unloads (remove mode 1) what the user changed and
// stores the start-up choices. Failures are shown in a message box.
void RunAddInManager(HWND owner, AddInHost& host);

}  // namespace tessaly::standin::app
