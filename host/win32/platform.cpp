#include "host/win32/platform.h"

#include "com/unicode.h"
#include "com/win.h"

namespace tessaly::host::win32 {

namespace {

HWND HandleOf(host::WindowHandle window) {
  return reinterpret_cast<HWND>(window);  // NOLINT(performance-no-int-to-ptr): a window handle
}

}  // namespace

void Win32Platform::Beep() {
  MessageBeep(MB_OK);
}

void Win32Platform::SetMousePointer(host::MousePointer pointer) {
  pointer_ = pointer;
  // VB's Screen.MousePointer: the cursor of every window of the application. Setting the cursor
  // of the thread's windows takes effect at once; the class cursors stay untouched.
  const HCURSOR cursor =
      LoadCursorW(nullptr, pointer == host::MousePointer::Busy ? IDC_WAIT : IDC_ARROW);
  SetCursor(cursor);
}

void Win32Platform::MessageBox(const std::string& text, const std::string& caption) {
  MessageBoxW(GetActiveWindow(), com::Widen(text).c_str(), com::Widen(caption).c_str(),
              MB_OK | MB_SETFOREGROUND);
}

void Win32Platform::LockWindowUpdate(host::WindowHandle window) {
  ::LockWindowUpdate(HandleOf(window));
}

void Win32Platform::SetRedraw(host::WindowHandle window, bool redraw) {
  SendMessageW(HandleOf(window), WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
}

}  // namespace tessaly::host::win32
