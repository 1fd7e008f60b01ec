#pragma once

// Expanding and collapsing a branch of the result tree, and the folder pictures of group nodes.

#include "search/result_tree.h"

namespace tessaly::search {

// Sets the expanded state of node and of every node below it, depth first, each node before its
// children, staying among each node's own children (its next siblings whose parent has its
// index). Does nothing for no node. NodePointer is a pointer to a node of the result tree or a
// value that reads like one (false for none, -> to a node with SetExpanded, Child, Next, Parent
// and Index, the members the tree view's Node has).
template <class NodePointer>
void ExpandBranch(const NodePointer& node, bool bMode) {
  if (!node) {
    return;
  }
  node->SetExpanded(bMode);
  NodePointer child = node->Child();
  while (child) {
    ExpandBranch(child, bMode);
    NodePointer next = child->Next();
    if (!next) {
      return;
    }
    const NodePointer parent = next->Parent();
    if (!parent || parent->Index() != node->Index()) {
      return;
    }
    child = std::move(next);
  }
}

inline void ExpandAll(Node* node, bool bMode) {
  ExpandBranch(node, bMode);
}

// The folder picture that follows a group node's state: "Open" on expand, "Close" on collapse.
// Nodes other than group nodes are left alone.
void ShowFolderOpen(Node& node);
void ShowFolderClosed(Node& node);

}  // namespace tessaly::search
