// The platform services on real windows (the test script provides a display).

#include "host/win32/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/unicode.h"
#include "host/win32/win.h"

namespace tessaly::host::win32 {
namespace {

// A top-level window that records the WM_SETREDRAW it receives.
class RecordingWindow {
 public:
  RecordingWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TessalyPlatformTest";
    RegisterClassW(&windowClass);
    handle_ = CreateWindowExW(0, L"TessalyPlatformTest", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                              100, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;
  ~RecordingWindow() {
    if (handle_ != nullptr) {
      DestroyWindow(handle_);
    }
  }

  HWND Handle() const { return handle_; }
  WindowHandle Id() const { return reinterpret_cast<WindowHandle>(handle_); }
  std::vector<WPARAM> redraws;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      // The window messages carry pointers in their integer parameters.
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);  // NOLINT
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self =
        reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));  // NOLINT
    if (message == WM_SETREDRAW && self != nullptr) {
      self->redraws.push_back(wParam);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND handle_ = nullptr;
};

TEST(Win32Platform, SetRedrawSendsTheMessageToTheWindow) {
  RecordingWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  Win32Platform platform;
  platform.SetRedraw(window.Id(), false);
  platform.SetRedraw(window.Id(), true);
  EXPECT_EQ(window.redraws, (std::vector<WPARAM>{FALSE, TRUE}));
}

TEST(Win32Platform, LockWindowUpdateHoldsTheOneLockUntilReleased) {
  RecordingWindow locked;
  RecordingWindow other;
  Win32Platform platform;
  platform.LockWindowUpdate(locked.Id());
  EXPECT_FALSE(::LockWindowUpdate(other.Handle()));  // only one window can be locked
  platform.LockWindowUpdate(0);
  EXPECT_TRUE(::LockWindowUpdate(other.Handle()));
  ::LockWindowUpdate(nullptr);
}

TEST(Win32Platform, BusyPointerShowsTheHourglassUntilTheDefaultComesBack) {
  Win32Platform platform;
  {
    BusyPointer busy(platform);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(platform.MousePointer(), MousePointer::Busy);
  }
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(platform.MousePointer(), MousePointer::Default);
}

// What a message box showed, read while its modal loop runs; the box is then closed with its OK
// button.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
  bool hasOk = false;
  bool hasCancel = false;
};
SeenBox* g_seen = nullptr;  // NOLINT: a timer procedure has no context of its own

BOOL CALLBACK ReadBox(HWND window, LPARAM) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  if (std::wstring(buffer) != L"#32770" || g_seen == nullptr) {
    return TRUE;
  }
  GetWindowTextW(window, buffer, 256);
  g_seen->caption = buffer;
  GetDlgItemTextW(window, 0xFFFF, buffer, 256);
  g_seen->text = buffer;
  g_seen->hasOk = GetDlgItem(window, IDOK) != nullptr;
  g_seen->hasCancel = GetDlgItem(window, IDCANCEL) != nullptr;
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK ReadAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_seen != nullptr && g_seen->caption.empty()) {
    EnumThreadWindows(GetCurrentThreadId(), &ReadBox, 0);
  }
  if (g_seen == nullptr || !g_seen->caption.empty()) {
    KillTimer(nullptr, timer);
  }
}

TEST(Win32Platform, MessageBoxShowsTextAndCaptionWithOkAlone) {
  SeenBox seen;
  g_seen = &seen;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &ReadAndClose);
  ASSERT_NE(timer, 0U);
  Win32Platform platform;
  platform.MessageBox(
      "Object required \xE2\x80\x94 Gr\xC3\xB6\xC3\x9F"
      "e",
      "Tessaly");
  g_seen = nullptr;
  KillTimer(nullptr, timer);
  EXPECT_EQ(seen.caption, L"Tessaly");
  EXPECT_EQ(seen.text,
            L"Object required \x2014 Gr\xF6\xDF"
            L"e");
  EXPECT_TRUE(seen.hasOk);
  EXPECT_FALSE(seen.hasCancel);
}

}  // namespace
}  // namespace tessaly::host::win32
