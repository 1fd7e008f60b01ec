#pragma once

// For tests that make a message box appear on their own thread: while a watcher lives, a timer
// running inside the box's modal loop reads the box (caption, text, buttons) and closes it with
// its OK button, so that the call that showed it returns.

#include <string>

#include "com/win.h"

namespace tessaly::host::win32::testing {

struct SeenMessageBox {
  std::wstring caption;
  std::wstring text;
  bool hasOk = false;
  bool hasCancel = false;
  int count = 0;
};

class MessageBoxWatcher {
 public:
  MessageBoxWatcher() {
    Current() = this;
    timer_ = SetTimer(nullptr, 0, 50, &Tick);
  }
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;
  ~MessageBoxWatcher() {
    KillTimer(nullptr, timer_);
    Current() = nullptr;
  }

  bool Running() const { return timer_ != 0; }
  const SeenMessageBox& Seen() const { return seen_; }

 private:
  // The timer procedure has no context of its own: the one watcher of the test thread.
  static MessageBoxWatcher*& Current() {
    static MessageBoxWatcher* current = nullptr;
    return current;
  }

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Current() != nullptr) {
      EnumThreadWindows(GetCurrentThreadId(), &ReadAndClose, 0);
    }
  }

  static BOOL CALLBACK ReadAndClose(HWND window, LPARAM) {
    wchar_t buffer[512] = {};
    GetClassNameW(window, buffer, 512);
    if (std::wstring(buffer) != L"#32770" || !IsWindowVisible(window)) {
      return TRUE;
    }
    SeenMessageBox& seen = Current()->seen_;
    GetWindowTextW(window, buffer, 512);
    seen.caption = buffer;
    GetDlgItemTextW(window, 0xFFFF, buffer, 512);
    seen.text = buffer;
    seen.hasOk = GetDlgItem(window, IDOK) != nullptr;
    seen.hasCancel = GetDlgItem(window, IDCANCEL) != nullptr;
    ++seen.count;
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
  }

  SeenMessageBox seen_;
  UINT_PTR timer_ = 0;
};

}  // namespace tessaly::host::win32::testing
