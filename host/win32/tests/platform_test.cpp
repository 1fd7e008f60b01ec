// The platform services on real windows (the test script provides a display).

#include "host/win32/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/unicode.h"
#include "com/win.h"
#include "host/win32/tests/message_box_watcher.h"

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

TEST(Win32Platform, MessageBoxShowsTextAndCaptionWithOkAlone) {
  testing::MessageBoxWatcher watcher;
  ASSERT_TRUE(watcher.Running());
  Win32Platform platform;
  platform.MessageBox(
      "Object required \xE2\x80\x94 Gr\xC3\xB6\xC3\x9F"
      "e",
      "Tessaly");
  EXPECT_EQ(watcher.Seen().count, 1);
  EXPECT_EQ(watcher.Seen().caption, L"Tessaly");
  EXPECT_EQ(watcher.Seen().text,
            L"Object required \x2014 Gr\xF6\xDF"
            L"e");
  EXPECT_TRUE(watcher.Seen().hasOk);
  EXPECT_FALSE(watcher.Seen().hasCancel);
}

// What the clipboard holds as Unicode text; empty when it holds none.
std::wstring ClipboardText() {
  std::wstring text;
  if (OpenClipboard(nullptr) == FALSE) {
    return text;
  }
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TEST(Win32Platform, TheClipboardTakesTheTextWithCrLfLineBreaks) {
  Win32Platform platform;
  platform.SetClipboardText(
      "2 hits found.\nP\n  1:5: Gr\xC3\xB6\xC3\x9F"
      "e\n");
  EXPECT_EQ(ClipboardText(),
            L"2 hits found.\r\nP\r\n  1:5: Gr\xF6\xDF"
            L"e\r\n");
  platform.SetClipboardText("");
  EXPECT_EQ(ClipboardText(), L"");
}

}  // namespace
}  // namespace tessaly::host::win32
