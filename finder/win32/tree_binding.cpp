#include "finder/win32/tree_binding.h"

#include <windowsx.h>

#include "com/unicode.h"
#include "finder/win32/syncing.h"

namespace tessaly::finder::win32 {

TreeBinding::TreeBinding(TreeView& model, const ImageList& images, HWND tree, HWND notifyWindow)
    : model_(model),
      images_(images),
      tree_(tree),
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
  if (message == WM_LBUTTONDOWN) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
    reinterpret_cast<TreeBinding*>(data)->lastButtonDown_ = {GET_X_LPARAM(lParam),
                                                             GET_Y_LPARAM(lParam)};
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void TreeBinding::Rebuild() {
  Clear();
  const search::ResultTree& nodes = model_.Nodes();
  for (search::NodeIndex index = 1; index <= nodes.Count(); ++index) {
    // Parents come before their children in order of addition; siblings may not (a node added
    // first at its level), so each is placed after the sibling before it once that exists.
    Insert(const_cast<search::ResultTree&>(nodes).Item(index));
  }
  for (search::NodeIndex index = 1; index <= nodes.Count(); ++index) {
    Update(const_cast<search::ResultTree&>(nodes).Item(index));
  }
}

void TreeBinding::Clear() {
  const Syncing syncing(syncing_);
  SuspendRedraw();
  TreeView_DeleteAllItems(tree_);
  items_.clear();
}

void TreeBinding::SuspendRedraw() {
  if (!redrawSuspended_) {
    redrawSuspended_ = true;
    SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
    PostMessageW(notifyWindow_, kResumeRedraw, 0, 0);
  }
}

void TreeBinding::ResumeRedraw() {
  if (redrawSuspended_) {
    redrawSuspended_ = false;
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(tree_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  }
}

void TreeBinding::Insert(search::Node& node) {
  const Syncing syncing(syncing_);
  SuspendRedraw();
  TVINSERTSTRUCTW insert{};
  insert.hParent = node.Parent() != nullptr ? ItemOf(*node.Parent()) : TVI_ROOT;
  // After the item of the sibling before it: the same place as TVI_LAST for a node added at the
  // end, found without walking the siblings (which TVI_LAST costs some tree views).
  HTREEITEM previous = node.Previous() != nullptr ? ItemOf(*node.Previous()) : nullptr;
  if (previous != nullptr) {
    insert.hInsertAfter = previous;
  } else {
    insert.hInsertAfter = node.Next() == nullptr ? TVI_LAST : TVI_FIRST;
  }
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = LPSTR_TEXTCALLBACKW;
  insert.item.iImage = insert.item.iSelectedImage = ImageOf(node);
  insert.item.lParam = reinterpret_cast<LPARAM>(&node);
  HTREEITEM item = TreeView_InsertItem(tree_, &insert);
  const auto slot = static_cast<std::size_t>(node.Index() - 1);
  if (items_.size() <= slot) {
    items_.resize(slot + 1);
  }
  items_[slot] = {item, insert.item.iImage, false};
}

void TreeBinding::Update(search::Node& node) {
  Shown* shown = ShownOf(node);
  if (shown == nullptr || shown->item == nullptr) {
    return;
  }
  const Syncing syncing(syncing_);
  const int image = ImageOf(node);
  if (shown->image != image) {
    TVITEMW change{};
    change.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    change.hItem = shown->item;
    change.iImage = change.iSelectedImage = image;
    TreeView_SetItem(tree_, &change);
    shown->image = image;
  }
  if (shown->expanded != node.Expanded()) {
    TreeView_Expand(tree_, shown->item, node.Expanded() ? TVE_EXPAND : TVE_COLLAPSE);
    shown->expanded = node.Expanded();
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

HTREEITEM TreeBinding::ItemOf(const search::Node& node) const {
  const auto slot = static_cast<std::size_t>(node.Index() - 1);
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
      if (node != nullptr && node->ForeColor() && (draw.nmcd.uItemState & CDIS_SELECTED) == 0) {
        draw.clrText = static_cast<COLORREF>(*node->ForeColor());  // both 0x00BBGGRR
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace tessaly::finder::win32
