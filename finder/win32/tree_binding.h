#pragma once

// Keeps a SysTreeView32 window in step with the result tree of TreeView1 and feeds the user's
// clicks, expansions and selections back to it. Items carry their node in lParam and take their
// text from it on demand (LPSTR_TEXTCALLBACK); the item of a node is found by the node's index,
// so no insertion searches the tree. A burst of additions runs with the window's redraw off and
// is drawn once, when the message loop next runs.
//
// Added nodes wait and go into the window together, before anything reads or draws it (any
// message reaching the tree window first inserts them). Some tree views check every item handle
// a message names by a search of all items in order of insertion, so the nodes with children go
// in first, found near the start, and the leaves after them, named only relative to their parent
// (first, last, or after a sibling that has children): no message names a leaf. Expansions and
// collapses of shown nodes wait the same way.

#include <cstdint>
#include <string>
#include <vector>

#include "com/handles.h"
#include "finder/controls.h"
#include "host/signal.h"

namespace tessaly::finder::win32 {

class TreeBinding {
 public:
  // tree: the tree control window, a child of notifyWindow (which receives its notifications and
  // forwards them to Notify, and forwards kResumeRedraw to ResumeRedraw).
  TreeBinding(TreeView& model, const ImageList& images, HWND tree, HWND notifyWindow);
  TreeBinding(const TreeBinding&) = delete;
  TreeBinding& operator=(const TreeBinding&) = delete;
  ~TreeBinding();

  // The message the binding posts to notifyWindow to draw again after a burst of additions.
  static constexpr UINT kResumeRedraw = WM_APP + 1;

  // A WM_NOTIFY from the tree; result is the notification's answer when it returns true.
  bool Notify(const NMHDR& header, LRESULT& result);
  void ResumeRedraw();

  // The user pressed Enter on the tree: the selected node is clicked.
  void ClickSelected();

 private:
  static constexpr std::uint32_t kDefaultColor = 0xFFFFFFFF;  // no colour of the 0x00BBGGRR form

  // What the window shows of a node, so that a change is sent only when there is one: each
  // message naming an item costs some tree views a search of all their items.
  struct Shown {
    HTREEITEM item = nullptr;
    const char* text = nullptr;  // where the node's text stood when the item took it
    std::uint32_t color = kDefaultColor;
    int image = -1;
    bool expanded = false;
    bool restating = false;  // waits in restating_
  };

  void Rebuild();
  // The node waits to go into the window with the rest of its burst.
  void Insert(search::Node& node);
  // Puts the waiting nodes into the window.
  void Flush();
  void InsertParents(const std::vector<search::Node*>& parents);
  void InsertLeavesOf(search::Node* parent);
  void Restate();
  HTREEITEM InsertItem(search::Node& node, HTREEITEM parent, HTREEITEM after);
  // A message of the binding's own, straight to the tree view's procedure.
  LRESULT SendToTree(UINT message, WPARAM wParam, LPARAM lParam) const;
  bool IsShown(const search::Node& node) const;
  void Update(search::Node& node);
  void Clear();
  void SuspendRedraw();
  search::Node* NodeOf(HTREEITEM item) const;
  // The node's item, after the waiting nodes are in the window.
  HTREEITEM ItemOf(const search::Node& node);
  HTREEITEM ShownItemOf(const search::Node* node) const;
  Shown* ShownOf(const search::Node& node);
  int ImageOf(const search::Node& node) const;
  LRESULT CustomDraw(NMTVCUSTOMDRAW& draw) const;
  // A click at a point of the tree's client area.
  void Click(POINT point);
  // Notes where the mouse button went down (the place of the click NM_CLICK reports), and puts
  // the waiting nodes into the window before it handles any message.
  static LRESULT CALLBACK TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR data);

  TreeView& model_;
  const ImageList& images_;
  HWND tree_;
  // The tree view's own procedure, below every subclassing: the binding's insertions and changes
  // go to it directly, since each subclass looks its data up per message, which under Wine is a
  // round trip to the server (for 100,000 items, seconds).
  WNDPROC treeProcedure_;
  HWND notifyWindow_;
  std::vector<Shown> items_;            // by node index - 1
  std::vector<search::Node*> waiting_;  // added, not yet in the window; in order of addition
  // Shown nodes whose expansion changed since, in order of change: applied together, collapses
  // first and expansions last first (children before parents), so that each happens while its
  // parent is collapsed and the tree view lays out nothing but once, at the end.
  std::vector<search::Node*> restating_;
  bool flushing_ = false;
  bool syncing_ = false;  // the binding itself is changing the window
  bool redrawSuspended_ = false;
  std::wstring textBuffer_;  // the text handed out for the last TVN_GETDISPINFO
  POINT lastButtonDown_{-1, -1};
  com::WindowSubclass subclass_;
  std::vector<host::Subscription> subscriptions_;
};

}  // namespace tessaly::finder::win32
