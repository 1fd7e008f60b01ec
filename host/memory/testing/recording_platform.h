#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "host/platform.h"

namespace tessaly::host::memory {

// The platform services held in memory: each call is recorded in order, so a test can check what
// the user would have seen and heard. Redraw and window locks are tracked per handle.
class RecordingPlatform : public Platform {
 public:
  struct MessageBoxCall {
    std::string text;
    std::string caption;
  };

  void Beep() override {
    ++beeps;
    calls.emplace_back("Beep");
  }
  void SetMousePointer(MousePointer value) override {
    pointer = value;
    calls.emplace_back(value == MousePointer::Busy ? "Pointer Busy" : "Pointer Default");
  }
  void MessageBox(const std::string& text, const std::string& caption) override {
    messageBoxes.push_back({text, caption});
    calls.push_back("MessageBox " + caption + ": " + text);
  }
  void LockWindowUpdate(WindowHandle window) override {
    lockedWindow = window;
    calls.push_back("LockWindowUpdate " + std::to_string(window));
  }
  void SetRedraw(WindowHandle window, bool redraw) override {
    calls.push_back(std::string(redraw ? "Redraw on " : "Redraw off ") + std::to_string(window));
  }
  void SetClipboardText(const std::string& text) override {
    clipboard = text;
    calls.emplace_back("SetClipboardText");
  }

  int beeps = 0;
  MousePointer pointer = MousePointer::Default;
  WindowHandle lockedWindow = 0;  // 0: no window is locked
  std::vector<MessageBoxCall> messageBoxes;
  std::string clipboard;
  std::vector<std::string> calls;  // every call, in order
};

}  // namespace tessaly::host::memory
