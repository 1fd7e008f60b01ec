#pragma once

// The native Win32 view of the finder document: a child window on a container's window holding
// the document's controls as real controls (graphical buttons with tooltips, push-like toggles,
// an editable combo box, a tree view with the image list), placed from the models' twips at the
// display's resolution. It draws the models and feeds the user's input back to them; every
// failure of a handler is shown in a message box captioned "Tessaly" and goes no further.
//
// The container owns the message loop: keys that a dialog would handle (Tab, Enter, Escape, the
// arrows) reach the controls through TranslateKey, which the in-place object calls from
// IOleInPlaceActiveObject::TranslateAccelerator.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "com/handles.h"
#include "finder/udui.h"
#include "finder/win32/control_ids.h"
#include "finder/win32/tree_binding.h"
#include "finder/win32/twips.h"
#include "host/platform.h"
#include "host/settings.h"
#include "host/signal.h"

namespace tessaly::finder::win32 {

// The view window's class, registered while a view of this module lives.
class ViewClass {
 public:
  explicit ViewClass(WNDPROC procedure);
  ViewClass(const ViewClass&) = delete;
  ViewClass& operator=(const ViewClass&) = delete;
  // Unregisters the class once no window of it is left (another view may still use it).
  ~ViewClass();
  HINSTANCE Instance() const { return instance_; }

 private:
  HINSTANCE instance_;
};

class FinderView {
 public:
  // Creates the view hidden, as a child of parent at place (the parent's client coordinates).
  // Throws std::runtime_error when a window cannot be made.
  FinderView(udUI& document, host::Platform& platform, HWND parent, const RECT& place,
             TwipScale scale);
  FinderView(const FinderView&) = delete;
  FinderView& operator=(const FinderView&) = delete;
  ~FinderView();

  HWND Window() const { return window_.Get(); }
  HWND Parent() const { return GetParent(window_.Get()); }
  // The tooltip window of the eight buttons.
  HWND ToolTips() const { return toolTips_.Get(); }
  // Moves the view (the parent's client coordinates); the layout follows.
  void SetPlace(const RECT& place);
  void Show(bool visible);
  // Gives the keyboard focus to the control of the document's focus, else the search box.
  void TakeFocus();
  // Whether the keyboard focus is in the view.
  bool HasFocus() const;

  // Handles a key message for the view's controls as a dialog would: Tab and Shift+Tab move in
  // tab order, Enter searches from the search box, clicks a focused button or the selected node,
  // Escape closes the open drop-down list, the arrows go to the focused control; in the tree,
  // Shift+F10 and the menu key open its context menu and Ctrl+C copies the selected node. True
  // when the key was the view's; false leaves it to the container.
  bool TranslateKey(const MSG& message);

 private:
  struct Child {
    Control* model;
    int id;
    HWND window;
  };

  static LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateChildren();
  HWND CreateButton(Control& control, int id);
  void Bind();

  void OnCommand(int id, int code);
  // The result tree's context menu at a point of the screen; (-1, -1), as the keyboard gives it,
  // opens it at the selected node.
  void OpenTreeMenu(POINT at);
  void OnSize();
  void OnScroll(int bar, int request);
  void UpdateScrollBars(int clientWidth, int clientHeight);
  void PlaceAll();
  void Place(const Child& child);
  void ShowToggle(const ToggleButton& toggle, HWND window);
  void ShowCombo();
  void ShowFocus(Control* control);
  bool MoveFocus(int step);
  const Child* ChildOfWindow(HWND window) const;
  HWND ComboEdit() const;
  bool OnComboChar(wchar_t& code);

  // Runs a handler; a failure is shown to the user in a message box captioned "Tessaly".
  template <class Body>
  void Guarded(Body&& body) noexcept;

  udUI& document_;
  host::Platform& platform_;
  TwipScale scale_;
  ViewClass class_;
  com::UniqueHfont font_;
  std::vector<com::UniqueHicon> icons_;
  com::UniqueHimagelist images_;
  com::UniqueHwnd window_;
  // A popup: its owner is the container's top-level window (a child cannot own a window), so it
  // goes with the view, not with the view's window.
  com::UniqueHwnd toolTips_;
  std::vector<Child> children_;  // in tab order
  HWND tree_ = nullptr;
  HWND combo_ = nullptr;
  POINT scroll_{0, 0};    // pixels scrolled across and down
  bool syncing_ = false;  // the view itself is changing a control
  std::vector<std::string> shownEntries_;
  std::unique_ptr<TreeBinding> tree_binding_;
  com::WindowSubclass editSubclass_;
  std::vector<com::WindowSubclass> keySubclasses_;
  std::vector<host::Subscription> subscriptions_;
};

// Draws the document as it looks at design size into dc within bounds, for a container that
// draws an object that is not active (IViewObject::Draw): the buttons with their faces, the
// search box with its text and the tree's frame.
void DrawDocument(HDC dc, const RECT& bounds, udUI& document);

}  // namespace tessaly::finder::win32
