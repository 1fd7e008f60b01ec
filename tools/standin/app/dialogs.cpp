#include "tools/standin/app/dialogs.h"

#include <functional>
#include <vector>

#include "base/error.h"
#include "com/unicode.h"
#include "tools/standin/app/window_class.h"

namespace tessaly::standin::app {

namespace {

constexpr wchar_t kClassName[] = L"StandInDialog";

// A dialog's window: its messages go to the handler held in the window's user data.
using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (handler != nullptr && message != WM_NCCREATE && (*handler)(message, wParam, lParam)) {
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND Control(HWND dialog, const wchar_t* type, const wchar_t* text, DWORD style, int x, int y,
             int width, int height, int id) {
  HWND control = CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                 dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               TRUE);
  return control;
}

// Runs the dialog until `done`, with its owner disabled; the dialog is destroyed afterwards.
void RunModal(HWND owner, HWND dialog, const bool& done) {
  EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  MSG message;
  while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(dialog, &message) == FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  EnableWindow(owner, TRUE);
  SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  DestroyWindow(dialog);
  SetForegroundWindow(owner);
}

HWND MakeDialog(HWND owner, const std::wstring& title, int width, int height, Handler* handler) {
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  RECT ownerArea{};
  GetWindowRect(owner, &ownerArea);
  return CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName, title.c_str(),
                         WS_POPUP | WS_CAPTION | WS_SYSMENU, ownerArea.left + 80,
                         ownerArea.top + 80, frame.right - frame.left, frame.bottom - frame.top,
                         owner, nullptr, GetModuleHandleW(nullptr), handler);
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

void RegisterDialogClass(HINSTANCE instance) {
  RegisterWindowClassOf(instance, kClassName, &DialogProcedure, COLOR_BTNFACE);
}

std::optional<std::wstring> PromptForText(HWND owner, const std::wstring& title,
                                          const std::wstring& prompt, const std::wstring& text) {
  bool done = false;
  std::optional<std::wstring> answer;
  HWND edit = nullptr;
  Handler handler = [&](UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      if (LOWORD(wParam) == IDOK) {
        answer = TextOf(edit);
      }
      done = true;
      return true;
    }
    if (message == WM_CLOSE) {
      done = true;
      return true;
    }
    return false;
  };
  HWND dialog = MakeDialog(owner, title, 320, 110, &handler);
  Control(dialog, L"STATIC", prompt.c_str(), 0, 10, 10, 300, 18, -1);
  edit = Control(dialog, L"EDIT", text.c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 32,
                 300, 22, 100);
  Control(dialog, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 72, 75, 25, IDOK);
  Control(dialog, L"BUTTON", L"Cancel", WS_TABSTOP, 235, 72, 75, 25, IDCANCEL);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  RunModal(owner, dialog, done);
  return answer;
}

void RunAddInManager(HWND owner, AddInHost& host) {
  enum : int { kList = 100, kDescription, kLoaded, kStartup, kCommandLine };
  struct Choice {
    bool loaded;
    std::uint32_t loadBehavior;
  };
  const std::vector<AddInEntry>& entries = host.Entries();
  const AddInRegistry& registry = host.Registry();
  std::vector<Choice> choices;
  choices.reserve(entries.size());
  for (const AddInEntry& entry : entries) {
    choices.push_back({host.IsConnected(entry.progId), entry.loadBehavior});
  }
  bool done = false;
  bool accepted = false;
  HWND list = nullptr;
  HWND description = nullptr;
  HWND loaded = nullptr;
  HWND startup = nullptr;
  HWND commandLine = nullptr;
  const auto selected = [&]() -> int {
    const auto index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    return index >= 0 && static_cast<std::size_t>(index) < entries.size() ? index : -1;
  };
  const auto itemText = [&](std::size_t i) {
    std::wstring text = com::Widen(entries[i].friendlyName);
    text += choices[i].loaded ? L"\tLoaded" : L"\t";
    if ((choices[i].loadBehavior & registry.startupBit) != 0) {
      text += L"/Startup";
    }
    return text;
  };
  const auto showSelected = [&] {
    const int i = selected();
    const auto check = [](HWND box, bool on) {
      SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    };
    const bool any = i >= 0;
    SetWindowTextW(description, any ? com::Widen(entries[i].description).c_str() : L"");
    check(loaded, any && choices[i].loaded);
    check(startup, any && (choices[i].loadBehavior & registry.startupBit) != 0);
    check(commandLine, any && (choices[i].loadBehavior & registry.commandLineBit) != 0);
    for (HWND box : {loaded, startup, commandLine}) {
      EnableWindow(box, any ? TRUE : FALSE);
    }
    if (registry.commandLineBit == 0) {
      EnableWindow(commandLine, FALSE);  // a host without a command-line start
    }
  };
  const auto refreshItem = [&](int i) {
    SendMessageW(list, LB_DELETESTRING, i, 0);
    SendMessageW(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(itemText(i).c_str()));
    SendMessageW(list, LB_SETCURSEL, i, 0);
  };
  Handler handler = [&](UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
      done = true;
      return true;
    }
    if (message != WM_COMMAND) {
      return false;
    }
    const int id = LOWORD(wParam);
    const int i = selected();
    if (id == IDOK || id == IDCANCEL) {
      accepted = id == IDOK;
      done = true;
    } else if (id == kList && HIWORD(wParam) == LBN_SELCHANGE) {
      showSelected();
    } else if (i >= 0 && (id == kLoaded || id == kStartup || id == kCommandLine) &&
               HIWORD(wParam) == BN_CLICKED) {
      const bool on = SendMessageW(reinterpret_cast<HWND>(GetDlgItem(GetParent(list), id)),
                                   BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (id == kLoaded) {
        choices[i].loaded = on;
      } else {
        const std::uint32_t bit = id == kStartup ? registry.startupBit : registry.commandLineBit;
        choices[i].loadBehavior =
            on ? (choices[i].loadBehavior | bit) : (choices[i].loadBehavior & ~bit);
      }
      refreshItem(i);
    } else {
      return false;
    }
    return true;
  };
  HWND dialog = MakeDialog(owner, L"Add-In Manager", 420, 300, &handler);
  list = Control(dialog, L"LISTBOX", L"",
                 WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS, 10, 10, 310,
                 170, kList);
  Control(dialog, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 335, 10, 75, 25, IDOK);
  Control(dialog, L"BUTTON", L"Cancel", WS_TABSTOP, 335, 42, 75, 25, IDCANCEL);
  Control(dialog, L"STATIC", L"Description", 0, 10, 186, 200, 16, -1);
  description = Control(dialog, L"STATIC", L"", SS_SUNKEN, 10, 204, 250, 86, kDescription);
  loaded = Control(dialog, L"BUTTON", L"Loaded/Unloaded", WS_TABSTOP | BS_AUTOCHECKBOX, 270, 204,
                   140, 20, kLoaded);
  startup = Control(dialog, L"BUTTON", L"Load on Startup", WS_TABSTOP | BS_AUTOCHECKBOX, 270, 228,
                    140, 20, kStartup);
  commandLine = Control(dialog, L"BUTTON", L"Command Line", WS_TABSTOP | BS_AUTOCHECKBOX, 270, 252,
                        140, 20, kCommandLine);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(itemText(i).c_str()));
  }
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  showSelected();
  SetFocus(list);
  RunModal(owner, dialog, done);
  if (!accepted) {
    return;
  }
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AddInEntry entry = entries[i];
    // Where the host records it, LoadBehavior also says whether the add-in is loaded.
    std::uint32_t loadBehavior = choices[i].loadBehavior;
    if (registry.loadedBit != 0) {
      loadBehavior = choices[i].loaded ? (loadBehavior | registry.loadedBit)
                                       : (loadBehavior & ~registry.loadedBit);
    }
    host.StoreLoadBehavior(entry.progId, loadBehavior);
    if (choices[i].loaded && !host.IsConnected(entry.progId)) {
      try {
        host.Connect(entry.progId, kAfterStartup);
      } catch (const base::Error& error) {
        failures.push_back(error.Description());
      }
    } else if (!choices[i].loaded && host.IsConnected(entry.progId)) {
      host.Disconnect(entry.progId, kUserClosed);
    }
  }
  for (const std::string& failure : failures) {
    MessageBoxW(owner, com::Widen(failure).c_str(), L"Add-In Manager", MB_OK | MB_ICONERROR);
  }
}

}  // namespace tessaly::standin::app
