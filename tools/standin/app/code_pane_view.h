#pragma once

// A code pane on the screen: an MDI child holding the module's text in a multi-line edit control.
// It follows the pane's window (Visible, SetFocus) and selection (SetSelection, columns counted
// in characters), and is made the first time it is shown. What the user types there becomes the
// module's code at once, as in the IDE.

#include <functional>
#include <memory>
#include <string>

#include "com/handles.h"
#include "com/win.h"
#include "host/memory/ide.h"
#include "host/signal.h"

namespace tessaly::standin::app {

class CodePaneView : public host::memory::WindowView,
                     public std::enable_shared_from_this<CodePaneView> {
 public:
  static void RegisterWindowClass(HINSTANCE instance);

  // What the view tells its IDE: the user made the pane the active one; the user asks for the
  // pane's context menu at a point of the screen (the selection then known to the pane).
  struct Events {
    std::function<void()> activated;
    std::function<void(POINT)> contextMenu;
  };

  CodePaneView(HWND mdiClient, std::wstring title,
               const std::shared_ptr<host::memory::MemoryCodeModule>& module, Events events);
  ~CodePaneView() override;
  CodePaneView(const CodePaneView&) = delete;
  CodePaneView& operator=(const CodePaneView&) = delete;

  // Takes over the pane's window and selection; call once the view is held by a shared_ptr.
  void Attach(const std::shared_ptr<host::memory::MemoryCodePane>& pane);
  // Shows the pane and activates it, as opening it from the project explorer does.
  void Open();

  // host::memory::WindowView
  void ShowView(bool visible) override;
  void FocusView() override;
  host::WindowHandle ViewHandle() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND Window();
  void Select(const host::FindRange& selection);
  // The edit control's selection as the pane's lines and columns.
  host::FindRange EditSelection() const;
  // A right click: outside the selection it puts the caret at the point first.
  void OnRightButtonDown(LPARAM point);
  void OnContextMenu(LPARAM point);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);
  // The edit control's text becomes the module's code.
  void TakeEdit();

  HWND mdiClient_;
  std::wstring title_;
  std::weak_ptr<host::memory::MemoryCodeModule> module_;
  std::weak_ptr<host::memory::MemoryCodePane> pane_;
  Events events_;
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
  bool settingText_ = false;  // the view itself puts the module's text into the edit control
  host::Subscription selectionSet_;
  com::WindowSubclass editSubclass_;
};

}  // namespace tessaly::standin::app
