#include "search/expand_all.h"

#include "search/tables.h"

namespace tessaly::search {

void ExpandAll(Node* node, bool bMode) {
  if (node == nullptr) {
    return;
  }
  node->SetExpanded(bMode);
  if (node->Child() == nullptr) {
    return;
  }
  for (Node* child = node->Child(); child != nullptr; child = child->Next()) {
    ExpandAll(child, bMode);
    // The walk stays among node's own children.
    Node* next = child->Next();
    if (next == nullptr || next->Parent() == nullptr || next->Parent()->Index() != node->Index()) {
      return;
    }
  }
}

void ShowFolderOpen(Node& node) {
  if (node.Tag() == kTagGroup) {
    node.SetImage(kImageOpen);
  }
}

void ShowFolderClosed(Node& node) {
  if (node.Tag() == kTagGroup) {
    node.SetImage(kImageClose);
  }
}

}  // namespace tessaly::search
