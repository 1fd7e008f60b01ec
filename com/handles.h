#pragma once

// RAII owners of the window-system resources a native view holds: windows, GDI objects, icons,
// image lists, device contexts and window subclassings. Each owns one handle (or none), moves and
// never copies, and frees its handle with the one function that frees that kind.

// clang-format off
#include "com/win.h"
#include <commctrl.h>
// clang-format on

#include "com/unique_handle.h"

namespace tessaly::com {

namespace detail {
inline void DestroyWindowHandle(HWND window) {
  DestroyWindow(window);
}
inline void DeleteGdiObject(HGDIOBJ object) {
  DeleteObject(object);
}
inline void DestroyIconHandle(HICON icon) {
  DestroyIcon(icon);
}
inline void DestroyImageListHandle(HIMAGELIST list) {
  ImageList_Destroy(list);
}
inline void DeleteDcHandle(HDC dc) {
  DeleteDC(dc);
}
inline void DestroyMenuHandle(HMENU menu) {
  DestroyMenu(menu);
}
}  // namespace detail

using UniqueHwnd = UniqueHandle<HWND, &detail::DestroyWindowHandle>;
using UniqueHfont = UniqueHandle<HFONT, &detail::DeleteGdiObject>;
using UniqueHbitmap = UniqueHandle<HBITMAP, &detail::DeleteGdiObject>;
using UniqueHbrush = UniqueHandle<HBRUSH, &detail::DeleteGdiObject>;
using UniqueHicon = UniqueHandle<HICON, &detail::DestroyIconHandle>;
using UniqueHimagelist = UniqueHandle<HIMAGELIST, &detail::DestroyImageListHandle>;
using UniqueHmenu = UniqueHandle<HMENU, &detail::DestroyMenuHandle>;
// A memory device context (CreateCompatibleDC).
using UniqueMemoryDc = UniqueHandle<HDC, &detail::DeleteDcHandle>;

// A device context of a window (GetDC), released to that window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_ != nullptr) {
      ReleaseDC(window_, dc_);
    }
  }
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects a GDI object into a device context and selects the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() { SelectObject(dc_, previous_); }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A subclassing of a window (comctl32's SetWindowSubclass): the procedure sees the window's
// messages before its own procedure, until this object ends or the window is destroyed.
class WindowSubclass {
 public:
  WindowSubclass() = default;
  WindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data)
      : window_(window), procedure_(procedure), id_(id) {
    if (SetWindowSubclass(window, procedure, id, data) == FALSE) {
      window_ = nullptr;
    }
  }
  WindowSubclass(const WindowSubclass&) = delete;
  WindowSubclass& operator=(const WindowSubclass&) = delete;
  WindowSubclass(WindowSubclass&& other) noexcept
      : window_(std::exchange(other.window_, nullptr)),
        procedure_(other.procedure_),
        id_(other.id_) {}
  WindowSubclass& operator=(WindowSubclass&& other) noexcept {
    if (this != &other) {
      Reset();
      window_ = std::exchange(other.window_, nullptr);
      procedure_ = other.procedure_;
      id_ = other.id_;
    }
    return *this;
  }
  ~WindowSubclass() { Reset(); }

  explicit operator bool() const { return window_ != nullptr; }
  HWND Window() const { return window_; }
  void Reset() {
    if (window_ != nullptr && IsWindow(window_) != FALSE) {
      RemoveWindowSubclass(window_, procedure_, id_);
    }
    window_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  SUBCLASSPROC procedure_ = nullptr;
  UINT_PTR id_ = 0;
};

}  // namespace tessaly::com
