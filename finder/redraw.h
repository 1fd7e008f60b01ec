#pragma once

// The suspension of a window's drawing around a burst of changes to what it shows.

#include <functional>
#include <utility>

#include "host/platform.h"

namespace tessaly::finder {

// Keeps the redrawing of a window suspended for its lifetime (WM_SETREDRAW off, then on again on
// every path). The handle is read again when redrawing resumes.
class RedrawSuspension {
 public:
  RedrawSuspension(host::Platform& platform, std::function<host::WindowHandle()> handle)
      : platform_(platform), handle_(std::move(handle)) {
    platform_.SetRedraw(handle_(), false);
  }
  RedrawSuspension(const RedrawSuspension&) = delete;
  RedrawSuspension& operator=(const RedrawSuspension&) = delete;
  ~RedrawSuspension() { platform_.SetRedraw(handle_(), true); }

 private:
  host::Platform& platform_;
  std::function<host::WindowHandle()> handle_;
};

}  // namespace tessaly::finder
