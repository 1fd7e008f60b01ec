#include "finder/win32/tree_binding.h"

#include <windowsx.h>

#include <cstring>

#include "com/unicode.h"
#include "finder/win32/syncing.h"

namespace tessaly::finder::win32 {

TreeBinding::TreeBinding(TreeView& model, const ImageList& images, HWND tree, HWND notifyWindow)
    : model_(model),
      images_(images),
      tree_(tree),
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the class's procedure
      treeProcedure_(reinterpret_cast<WNDPROC>(GetClassLongPtrW(tree, GCLP_WNDPROC))),
      notifyWindow_(notifyWindow),
      subclass_(tree, &TreeProc, 1, reinterpret_cast<DWORD_PTR>(this)) {
  search::ResultTree& nodes = model_.Nodes();
  subscriptions_.push_back(nodes.Cleared().Subscribe([this] { Clear(); }));
  subscriptions_.push_back(
      nodes.NodeAdded().Subscribe([this](search::Node& node) { Insert(node); }));
  subscriptions_.push_back(
      nodes.NodeChanged().Subscribe([this](search::Node& node) { Update(node); }));
  subscriptions_.push_back(nodes.ScrollIntoView().Subscribe([this](search::Node& node) {
    const Syncing syncing(syncing_);
    TreeView_EnsureVisible(tree_, ItemOf(node));
  }));
  subscriptions_.push_back(model_.Changed().Subscribe([this] {
    search::Node* selected = model_.SelectedItem();
    HTREEITEM item = selected != nullptr ? ItemOf(*selected) : nullptr;
    if (TreeView_GetSelection(tree_) != item) {
      const Syncing syncing(syncing_);
      TreeView_SelectItem(tree_, item);
    }
  }));
  Rebuild();
}

TreeBinding::~TreeBinding() = default;

LRESULT CALLBACK TreeBinding::TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR /*id*/, DWORD_PTR data) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
  auto* binding = reinterpret_cast<TreeBinding*>(data);
  if (message == WM_LBUTTONDOWN) {
    binding->lastButtonDown_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  }
  // Whoever reads, draws or changes the tree sees every node added so far.
  if (message != WM_DESTROY && message != WM_NCDESTROY) {
    binding->Flush();
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void TreeBinding::Rebuild() {
  Clear();
  search::ResultTree& nodes = model_.Nodes();
  for (search::NodeIndex index = 1; index <= nodes.Count(); ++index) {
    Insert(nodes.Item(index));  // parents come before their children in order of addition
  }
}

void TreeBinding::Clear() {
  const Syncing syncing(syncing_);
  waiting_.clear();
  restating_.clear();
  items_.clear();
  SuspendRedraw();
  TreeView_DeleteAllItems(tree_);
}

void TreeBinding::SuspendRedraw() {
  if (!redrawSuspended_) {
    redrawSuspended_ = true;
    SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
    PostMessageW(notifyWindow_, kResumeRedraw, 0, 0);
  }
}

void TreeBinding::ResumeRedraw() {
  Flush();
  if (redrawSuspended_) {
    redrawSuspended_ = false;
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(tree_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  }
}

void TreeBinding::Insert(search::Node& node) {
  SuspendRedraw();  // before the node waits: the message itself inserts what waits
  const auto slot = static_cast<std::size_t>(node.Index() - 1);
  if (items_.size() <= slot) {
    items_.resize(slot + 1);
  }
  items_[slot] = {};
  waiting_.push_back(&node);
}

void TreeBinding::Flush() {
  if ((waiting_.empty() && restating_.empty()) || flushing_) {
    return;
  }
  const Syncing syncing(syncing_);
  const Syncing flushing(flushing_);
  std::vector<search::Node*> nodes;
  nodes.swap(waiting_);
  std::vector<search::Node*> parents;      // waiting nodes with children, in order of addition
  std::vector<search::Node*> leafParents;  // each parent of a waiting leaf once; nullptr: top
  std::vector<bool> listed(items_.size() + 1, false);  // by parent index; 0: the top level
  for (search::Node* node : nodes) {
    if (node->Child() != nullptr) {
      parents.push_back(node);
      continue;
    }
    search::Node* parent = node->Parent();
    const auto mark = static_cast<std::size_t>(parent != nullptr ? parent->Index() : 0);
    if (!listed[mark]) {
      listed[mark] = true;
      leafParents.push_back(parent);
    }
  }
  InsertParents(parents);
  for (search::Node* parent : leafParents) {
    InsertLeavesOf(parent);
  }
  Restate();
}

void TreeBinding::Restate() {
  std::vector<search::Node*> nodes;
  nodes.swap(restating_);
  const auto apply = [this](search::Node& node, bool expanded) {
    Shown* shown = ShownOf(node);
    shown->restating = false;
    if (node.Expanded() == expanded && shown->expanded != expanded) {
      SendToTree(TVM_EXPAND, expanded ? TVE_EXPAND : TVE_COLLAPSE,
                 reinterpret_cast<LPARAM>(shown->item));
      shown->expanded = expanded;
    }
  };
  for (search::Node* node : nodes) {
    apply(*node, false);
  }
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    apply(**node, true);
  }
}

void TreeBinding::InsertParents(const std::vector<search::Node*>& parents) {
  // In order of addition, so that each one's parent is already in the window; each goes right
  // after the nearest sibling before it that is there, which the siblings between are not yet.
  for (search::Node* node : parents) {
    HTREEITEM parent = TVI_ROOT;
    if (node->Parent() != nullptr) {
      parent = ShownItemOf(node->Parent());
      if (parent == nullptr) {
        continue;
      }
    }
    HTREEITEM after = TVI_FIRST;
    for (search::Node* sibling = node->Previous(); sibling != nullptr;
         sibling = sibling->Previous()) {
      if (IsShown(*sibling)) {
        after = ShownItemOf(sibling);
        break;
      }
    }
    InsertItem(*node, parent, after);
  }
}

void TreeBinding::InsertLeavesOf(search::Node* parent) {
  HTREEITEM parentItem = TVI_ROOT;
  if (parent != nullptr) {
    parentItem = ShownItemOf(parent);
    if (parentItem == nullptr) {
      return;
    }
  }
  // The children not yet shown come in runs between those that are: a run before a shown child
  // goes in last first, each right after the shown child before the run (or first); the run at
  // the end goes in in order, each last.
  std::vector<search::Node*> run;
  HTREEITEM anchor = TVI_FIRST;
  for (search::Node* child = parent != nullptr ? parent->Child() : model_.Nodes().Root();
       child != nullptr; child = child->Next()) {
    if (!IsShown(*child)) {
      run.push_back(child);
      continue;
    }
    for (auto node = run.rbegin(); node != run.rend(); ++node) {
      InsertItem(**node, parentItem, anchor);
    }
    run.clear();
    anchor = ShownItemOf(child);
  }
  for (search::Node* node : run) {
    InsertItem(*node, parentItem, TVI_LAST);
  }
}

HTREEITEM TreeBinding::InsertItem(search::Node& node, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
  insert.item.pszText = LPSTR_TEXTCALLBACKW;
  insert.item.iImage = insert.item.iSelectedImage = ImageOf(node);
  insert.item.lParam = reinterpret_cast<LPARAM>(&node);
  // The state TVM_EXPAND would leave, given now rather than by a message naming the item.
  insert.item.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  insert.item.state = node.Expanded() ? TVIS_EXPANDED | TVIS_EXPANDEDONCE : 0;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the message's answer is the item
  auto* item = reinterpret_cast<HTREEITEM>(CallWindowProcW(treeProcedure_, tree_, TVM_INSERTITEMW,
                                                           0, reinterpret_cast<LPARAM>(&insert)));
  const auto slot = static_cast<std::size_t>(node.Index() - 1);
  items_[slot] = {item, node.Text().data(), node.ForeColor().value_or(kDefaultColor),
                  insert.item.iImage, item != nullptr && node.Expanded()};
  return item;
}

LRESULT TreeBinding::SendToTree(UINT message, WPARAM wParam, LPARAM lParam) const {
  return CallWindowProcW(treeProcedure_, tree_, message, wParam, lParam);
}

bool TreeBinding::IsShown(const search::Node& node) const {
  return ShownItemOf(&node) != nullptr;
}

void TreeBinding::Update(search::Node& node) {
  Shown* shown = ShownOf(node);
  if (shown == nullptr || shown->item == nullptr) {
    return;  // waiting: it goes in as it is then
  }
  const int image = ImageOf(node);
  const char* text = node.Text().data();
  const std::uint32_t color = node.ForeColor().value_or(kDefaultColor);
  if (shown->text != text || shown->color != color) {
    const Syncing syncing(syncing_);
    if (shown->text != text) {
      // The item asks for the new text (it kept the old one, TVIF_DI_SETITEM).
      TVITEMW change{};
      change.mask = TVIF_TEXT;
      change.hItem = shown->item;
      change.pszText = LPSTR_TEXTCALLBACKW;
      SendToTree(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
    }
    // TVM_GETITEMRECT takes the item in the rectangle it fills.
    RECT place{};
    std::memcpy(&place, &shown->item, sizeof(HTREEITEM));  // NOLINT(bugprone-sizeof-expression)
    if (SendToTree(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&place)) != FALSE) {
      InvalidateRect(tree_, &place, TRUE);
    }
    shown->text = text;
    shown->color = color;
  }
  if (shown->image == image && shown->expanded == node.Expanded()) {
    return;
  }
  if (shown->image != image) {
    const Syncing syncing(syncing_);
    TVITEMW change{};
    change.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    change.hItem = shown->item;
    change.iImage = change.iSelectedImage = image;
    SendToTree(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
    shown->image = image;
  }
  if (shown->expanded != node.Expanded() && !shown->restating) {
    SuspendRedraw();  // before the node waits: the message itself applies what waits
    shown->restating = true;
    restating_.push_back(&node);
  }
}

search::Node* TreeBinding::NodeOf(HTREEITEM item) const {
  if (item == nullptr) {
    return nullptr;
  }
  TVITEMW query{};
  query.mask = TVIF_PARAM;
  query.hItem = item;
  if (TreeView_GetItem(tree_, &query) == FALSE) {
    return nullptr;
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
  return reinterpret_cast<search::Node*>(query.lParam);
}

HTREEITEM TreeBinding::ItemOf(const search::Node& node) {
  Flush();
  return ShownItemOf(&node);
}

HTREEITEM TreeBinding::ShownItemOf(const search::Node* node) const {
  const auto slot = static_cast<std::size_t>(node->Index() - 1);
  return slot < items_.size() ? items_[slot].item : nullptr;
}

TreeBinding::Shown* TreeBinding::ShownOf(const search::Node& node) {
  const auto slot = static_cast<std::size_t>(node.Index() - 1);
  return slot < items_.size() ? &items_[slot] : nullptr;
}

int TreeBinding::ImageOf(const search::Node& node) const {
  return images_.IndexOf(node.Image()) - 1;  // -1: no picture
}

bool TreeBinding::Notify(const NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case TVN_GETDISPINFOW: {
      auto& info = const_cast<NMTVDISPINFOW&>(reinterpret_cast<const NMTVDISPINFOW&>(header));
      // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
      const auto* node = reinterpret_cast<const search::Node*>(info.item.lParam);
      if ((info.item.mask & TVIF_TEXT) != 0 && node != nullptr) {
        textBuffer_ = com::Widen(node->Text());
        info.item.pszText = textBuffer_.data();
        // The tree keeps the text rather than asking again (and measuring it again) each time it
        // lays its items out; a node whose text changes is asked again (Update).
        info.item.mask |= TVIF_DI_SETITEM;
      }
      result = 0;
      return true;
    }
    case TVN_ITEMEXPANDEDW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      search::Node* node = NodeOf(change.itemNew.hItem);
      if (!syncing_ && node != nullptr) {
        const bool expanded = (change.itemNew.state & TVIS_EXPANDED) != 0;
        if (Shown* shown = ShownOf(*node)) {
          shown->expanded = expanded;
        }
        node->SetExpanded(expanded);
      }
      result = 0;
      return true;
    }
    case TVN_SELCHANGEDW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      if (!syncing_) {
        search::Node* node = NodeOf(change.itemNew.hItem);
        const Syncing syncing(syncing_);
        model_.Select(node);
      }
      result = 0;
      return true;
    }
    case NM_CLICK: {
      Click(lastButtonDown_);
      result = 0;
      return true;
    }
    case NM_RCLICK: {
      // A right click selects the node under the pointer, whose context menu then opens (the
      // tree sends WM_CONTEXTMENU when the notification returns 0).
      const DWORD position = GetMessagePos();
      POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
      ScreenToClient(tree_, &point);
      TVHITTESTINFO hit{};
      hit.pt = point;
      HTREEITEM item = TreeView_HitTest(tree_, &hit);
      if (item != nullptr && (hit.flags & TVHT_ONITEM) != 0) {
        TreeView_SelectItem(tree_, item);
      }
      result = 0;
      return true;
    }
    case NM_SETFOCUS:
      if (!model_.HasFocus() && model_.Visible()) {
        model_.SetFocus();
      }
      result = 0;
      return true;
    case NM_CUSTOMDRAW:
      result =
          CustomDraw(const_cast<NMTVCUSTOMDRAW&>(reinterpret_cast<const NMTVCUSTOMDRAW&>(header)));
      return true;
    default:
      return false;
  }
}

void TreeBinding::Click(POINT point) {
  TVHITTESTINFO hit{};
  hit.pt = point;
  HTREEITEM item = TreeView_HitTest(tree_, &hit);
  if (item == nullptr || (hit.flags & TVHT_ONITEM) == 0) {
    return;
  }
  if (search::Node* node = NodeOf(item)) {
    model_.ClickNode(*node);
  }
}

void TreeBinding::ClickSelected() {
  if (search::Node* node = NodeOf(TreeView_GetSelection(tree_))) {
    model_.ClickNode(*node);
  }
}

LRESULT TreeBinding::CustomDraw(NMTVCUSTOMDRAW& draw) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
      const auto* node = reinterpret_cast<const search::Node*>(draw.nmcd.lItemlParam);
      // A selected node is drawn in the highlight's colours while the tree has the focus; without
      // it (after a click moved the focus to a code pane), it keeps its own colour.
      const bool highlighted =
          (draw.nmcd.uItemState & CDIS_SELECTED) != 0 && GetFocus() == draw.nmcd.hdr.hwndFrom;
      if (node != nullptr && node->ForeColor() && !highlighted) {
        draw.clrText = static_cast<COLORREF>(*node->ForeColor());  // both 0x00BBGGRR
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace tessaly::finder::win32
