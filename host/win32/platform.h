#pragma once

// The platform's services on Windows: the beep, the busy pointer, the message box and the two
// ways of holding back drawing.

#include "host/platform.h"

namespace tessaly::host::win32 {

class Win32Platform : public host::Platform {
 public:
  // Beeps with the default system sound.
  void Beep() override;
  // The busy (hourglass) or the default pointer, shown at once. A search runs to its end without
  // processing messages, so the busy pointer stays until the default one is set again.
  void SetMousePointer(host::MousePointer pointer) override;
  // Modal over the active window of the thread, with an OK button alone.
  void MessageBox(const std::string& text, const std::string& caption) override;
  void LockWindowUpdate(host::WindowHandle window) override;
  void SetRedraw(host::WindowHandle window, bool redraw) override;
  // As Unicode text with CR LF line breaks; base::Error when the clipboard cannot be opened
  // (another program holds it) or takes no text.
  void SetClipboardText(const std::string& text) override;

  host::MousePointer MousePointer() const { return pointer_; }

 private:
  host::MousePointer pointer_ = host::MousePointer::Default;
};

}  // namespace tessaly::host::win32
