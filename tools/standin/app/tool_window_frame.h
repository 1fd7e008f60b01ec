#pragma once

// The frame of a tool window: a resizable window owned by the main window, holding the add-in's
// document through a DocumentSite. Its close box hides it, as the IDE's does, so that the
// window's Visible reads False and a later Visible = True brings the same window back.

#include <memory>
#include <string>

#include "com/com.h"
#include "host/memory/ide.h"
#include "tools/standin/app/document_site.h"

namespace tessaly::standin::app {

class ToolWindowFrame : public host::memory::WindowView {
 public:
  static void RegisterWindowClass(HINSTANCE instance);

  // Makes the frame (hidden, as CreateToolWindow leaves it) and activates the document in it.
  ToolWindowFrame(HWND owner, const host::memory::ToolWindowRecord& record);
  ~ToolWindowFrame() override;
  ToolWindowFrame(const ToolWindowFrame&) = delete;
  ToolWindowFrame& operator=(const ToolWindowFrame&) = delete;

  HWND Handle() const { return window_; }
  const std::shared_ptr<host::AddIn>& AddIn() const { return addIn_; }
  // Keys for the document first (its IOleInPlaceActiveObject::TranslateAccelerator).
  bool PreTranslate(MSG& message);
  // Closes the document and destroys the frame.
  void Close();

  // host::memory::WindowView
  void ShowView(bool visible) override;
  void FocusView() override;
  host::WindowHandle ViewHandle() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::shared_ptr<host::AddIn> addIn_;
  std::weak_ptr<host::memory::MemoryWindow> model_;
  com::ComPtr<DocumentSite> site_;
  std::wstring problem_;  // shown in the frame when the document could not be activated
};

}  // namespace tessaly::standin::app
