#include "host/win32/platform.h"

#include <cstring>
#include <string>

#include "base/error.h"
#include "com/unicode.h"
#include "com/unique_handle.h"
#include "com/win.h"

namespace tessaly::host::win32 {

namespace {

HWND HandleOf(host::WindowHandle window) {
  return reinterpret_cast<HWND>(window);  // NOLINT(performance-no-int-to-ptr): a window handle
}

void FreeGlobal(HGLOBAL memory) {
  GlobalFree(memory);
}
using UniqueGlobal = com::UniqueHandle<HGLOBAL, &FreeGlobal>;

// The clipboard, open for its lifetime.
class OpenClipboardScope {
 public:
  OpenClipboardScope() : open_(OpenClipboard(nullptr) != FALSE) {
    if (!open_) {
      throw base::Error("The clipboard is in use by another program");
    }
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  ~OpenClipboardScope() { CloseClipboard(); }

 private:
  bool open_;
};

// The text with CR LF for each LF, as text on the clipboard has it.
std::wstring WithCrLf(const std::string& text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') {
      lines += '\r';
    }
    lines += c;
  }
  return com::Widen(lines);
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

void Win32Platform::SetClipboardText(const std::string& text) {
  const std::wstring units = WithCrLf(text);
  const std::size_t bytes = (units.size() + 1) * sizeof(wchar_t);
  UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) {
    throw base::Error(base::ErrorCode::kOutOfMemory);
  }
  void* at = GlobalLock(memory.Get());
  if (at == nullptr) {
    throw base::Error(base::ErrorCode::kOutOfMemory);
  }
  std::memcpy(at, units.c_str(), bytes);
  GlobalUnlock(memory.Get());
  const OpenClipboardScope clipboard;
  EmptyClipboard();
  if (SetClipboardData(CF_UNICODETEXT, memory.Get()) == nullptr) {
    throw base::Error("The clipboard takes no text");
  }
  memory.Release();  // the clipboard's now
}

}  // namespace tessaly::host::win32
