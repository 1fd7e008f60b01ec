#pragma once

#include <cstdint>
#include <string>

#include "host/ide.h"

namespace tessaly::host {

// The screen-wide mouse pointer values used (VB's Screen.MousePointer).
enum class MousePointer : std::int32_t { Default = 0, Busy = 11 };

// The platform's few services outside the IDE's object model.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual void Beep() = 0;
  virtual void SetMousePointer(MousePointer pointer) = 0;
  // A modal message box with the text, an OK button alone and the caption.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
  // Stops drawing in the window; 0 releases the lock.
  virtual void LockWindowUpdate(WindowHandle window) = 0;
  // WM_SETREDRAW: suspends (false) or resumes (true) the window's redrawing.
  virtual void SetRedraw(WindowHandle window, bool redraw) = 0;
  // Puts the text (UTF-8, lines ending in LF) on the clipboard, replacing what it held.
  virtual void SetClipboardText(const std::string& text) = 0;
};

// Shows the busy pointer for its lifetime and restores the default one on every path.
class BusyPointer {
 public:
  explicit BusyPointer(Platform& platform) : platform_(platform) {
    platform_.SetMousePointer(MousePointer::Busy);
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
  ~BusyPointer() { platform_.SetMousePointer(MousePointer::Default); }

 private:
  Platform& platform_;
};

// Holds the window-drawing lock on a window for its lifetime.
class WindowUpdateLock {
 public:
  WindowUpdateLock(Platform& platform, WindowHandle window) : platform_(platform) {
    platform_.LockWindowUpdate(window);
  }
  WindowUpdateLock(const WindowUpdateLock&) = delete;
  WindowUpdateLock& operator=(const WindowUpdateLock&) = delete;
  ~WindowUpdateLock() { platform_.LockWindowUpdate(0); }

 private:
  Platform& platform_;
};

}  // namespace tessaly::host
