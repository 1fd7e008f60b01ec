#include "search/result_tree.h"

#include "host/error.h"

namespace tessaly::search {

namespace {

constexpr const char* kKeyNotUnique = "Key is not unique in collection";
constexpr const char* kElementNotFound = "Element not found";

}  // namespace

Node::Node(ResultTree& tree, NodeIndex index, std::optional<std::string> key, std::string text,
           std::string image)
    : tree_(tree),
      index_(index),
      hasKey_(key.has_value()),
      key_(key ? std::move(*key) : std::string()),
      text_(std::move(text)),
      image_(std::move(image)) {}

void Node::SetTag(std::string tag) {
  tag_ = std::move(tag);
  tree_.nodeChanged_.Raise(*this);
}

void Node::SetImage(std::string image) {
  image_ = std::move(image);
  tree_.nodeChanged_.Raise(*this);
}

void Node::SetForeColor(Color color) {
  foreColor_ = color;
  tree_.nodeChanged_.Raise(*this);
}

void Node::SetExpanded(bool expanded) {
  if (expanded == expanded_ || childCount_ == 0) {
    return;
  }
  expanded_ = expanded;
  tree_.nodeChanged_.Raise(*this);
  if (expanded) {
    tree_.expand_.Raise(*this);
  } else {
    tree_.collapse_.Raise(*this);
  }
}

void Node::EnsureVisible() {
  std::vector<Node*> ancestors;
  for (Node* p = parent_; p != nullptr; p = p->parent_) {
    ancestors.push_back(p);
  }
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    (*it)->SetExpanded(true);
  }
  tree_.scrollIntoView_.Raise(*this);
}

void ResultTree::Clear() {
  byKey_.Clear();
  nodes_.clear();
  firstTop_ = nullptr;
  lastTop_ = nullptr;
  cleared_.Raise();
}

Node& ResultTree::Add(std::optional<std::string> key, std::string text, std::string image) {
  return Insert(nullptr, Relationship::Last, std::move(key), std::move(text), std::move(image));
}

Node& ResultTree::Add(const std::string& relativeKey, Relationship relationship,
                      std::optional<std::string> key, std::string text, std::string image) {
  Node* relative = Find(relativeKey);
  if (relative == nullptr) {
    throw host::HostError(kElementNotFound);
  }
  return Insert(relative, relationship, std::move(key), std::move(text), std::move(image));
}

Node& ResultTree::Add(Node& relative, Relationship relationship, std::optional<std::string> key,
                      std::string text, std::string image) {
  return Insert(&relative, relationship, std::move(key), std::move(text), std::move(image));
}

Node& ResultTree::AddSharedText(Node& relative, Relationship relationship,
                                std::optional<std::string> key,
                                std::shared_ptr<const std::string> text, std::string image) {
  if (!text) {
    throw host::HostError(host::kInvalidArgument);
  }
  Node& node = Insert(&relative, relationship, std::move(key), std::string(), std::move(image),
                      std::move(text));
  return node;
}

Node& ResultTree::Add(NodeIndex relativeIndex, Relationship relationship,
                      std::optional<std::string> key, std::string text, std::string image) {
  return Insert(&Item(relativeIndex), relationship, std::move(key), std::move(text),
                std::move(image));
}

Node& ResultTree::Item(const std::string& key) {
  Node* node = Find(key);
  if (node == nullptr) {
    throw host::HostError(kElementNotFound);
  }
  return *node;
}

Node& ResultTree::Item(NodeIndex index) {
  if (index < 1 || index > Count()) {
    throw host::HostError(kElementNotFound);
  }
  return nodes_[static_cast<std::size_t>(index - 1)];
}

Node* ResultTree::Find(const std::string& key) {
  return byKey_.Find(key);
}

Node& ResultTree::Insert(Node* relative, Relationship relationship, std::optional<std::string> key,
                         std::string text, std::string image,
                         std::shared_ptr<const std::string> sharedText) {
  // Where the new node goes: its parent and the sibling it follows (nullptr: first).
  Node* parent = nullptr;
  Node* previous = lastTop_;
  if (relative != nullptr) {
    switch (relationship) {
      case Relationship::Child:
        parent = relative;
        previous = relative->lastChild_;
        break;
      case Relationship::First:
        parent = relative->parent_;
        previous = nullptr;
        break;
      case Relationship::Last:
        parent = relative->parent_;
        previous = parent != nullptr ? parent->lastChild_ : lastTop_;
        break;
      case Relationship::Next:
        parent = relative->parent_;
        previous = relative;
        break;
      case Relationship::Previous:
        parent = relative->parent_;
        previous = relative->previous_;
        break;
      default:
        throw host::HostError(host::kInvalidArgument);
    }
  }
  Node& node =
      nodes_.emplace_back(*this, Count() + 1, std::move(key), std::move(text), std::move(image));
  node.sharedText_ = std::move(sharedText);
  // The key is looked up once: taken when it is free, refused when not.
  if (node.hasKey_ && !byKey_.Add(node)) {
    nodes_.pop_back();
    throw host::HostError(kKeyNotUnique);
  }
  LinkAfter(node, parent, previous);
  nodeAdded_.Raise(node);
  return node;
}

void ResultTree::LinkAfter(Node& node, Node* parent, Node* previous) {
  Node*& first = parent != nullptr ? parent->firstChild_ : firstTop_;
  Node*& last = parent != nullptr ? parent->lastChild_ : lastTop_;
  node.parent_ = parent;
  node.previous_ = previous;
  node.next_ = previous != nullptr ? previous->next_ : first;
  if (node.next_ != nullptr) {
    node.next_->previous_ = &node;
  } else {
    last = &node;
  }
  if (previous != nullptr) {
    previous->next_ = &node;
  } else {
    first = &node;
  }
  if (parent != nullptr) {
    ++parent->childCount_;
  }
}

}  // namespace tessaly::search
