#include "search/result_tree.h"

#include <algorithm>

#include "host/error.h"

namespace tessaly::search {

namespace {

constexpr const char* kKeyNotUnique = "Key is not unique in collection";
constexpr const char* kElementNotFound = "Element not found";

}  // namespace

Node::Node(ResultTree& tree, NodeIndex index, std::optional<std::string_view> key,
           std::shared_ptr<const std::string> text, const std::string* image)
    : tree_(tree),
      key_(key.value_or(std::string_view())),
      text_(std::move(text)),
      image_(image),
      tag_(tree.Intern(std::string())),
      index_(index),
      hasKey_(key.has_value()) {}

void Node::SetTag(std::string tag) {
  tag_ = tree_.Intern(std::move(tag));
  tree_.nodeChanged_.Raise(*this);
}

void Node::SetImage(std::string image) {
  image_ = tree_.Intern(std::move(image));
  tree_.nodeChanged_.Raise(*this);
}

void Node::SetForeColor(Color color) {
  foreColor_ = color;
  hasForeColor_ = true;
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
  keyBlocks_.clear();
  keyBlockUsed_ = 0;
  keyBlockSize_ = 0;
  firstTop_ = nullptr;
  lastTop_ = nullptr;
  cleared_.Raise();
}

const std::string* ResultTree::Intern(std::string text) {
  // A search asks for the same few texts over and over: the last one first.
  if (lastInterned_ != nullptr && *lastInterned_ == text) {
    return lastInterned_;
  }
  for (const std::string& known : interned_) {
    if (known == text) {
      lastInterned_ = &known;
      return &known;
    }
  }
  lastInterned_ = &interned_.emplace_back(std::move(text));
  return lastInterned_;
}

std::string_view ResultTree::KeepKey(std::string_view key) {
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  if (keyBlockSize_ - keyBlockUsed_ < key.size()) {
    keyBlockSize_ = std::max(kBlock, key.size());
    keyBlocks_.push_back(std::make_unique<char[]>(keyBlockSize_));
    keyBlockUsed_ = 0;
  }
  char* const at = keyBlocks_.back().get() + keyBlockUsed_;
  std::copy(key.begin(), key.end(), at);
  keyBlockUsed_ += key.size();
  return {at, key.size()};
}

Node& ResultTree::Add(const std::optional<std::string>& key, std::string text, std::string image) {
  return Insert(nullptr, Relationship::Last, key,
                std::make_shared<const std::string>(std::move(text)), std::move(image));
}

Node& ResultTree::Add(const std::string& relativeKey, Relationship relationship,
                      const std::optional<std::string>& key, std::string text, std::string image) {
  Node* relative = Find(relativeKey);
  if (relative == nullptr) {
    throw host::HostError(kElementNotFound);
  }
  return Insert(relative, relationship, key, std::make_shared<const std::string>(std::move(text)),
                std::move(image));
}

Node& ResultTree::Add(Node& relative, Relationship relationship,
                      const std::optional<std::string>& key, std::string text, std::string image) {
  return Insert(&relative, relationship, key, std::make_shared<const std::string>(std::move(text)),
                std::move(image));
}

Node& ResultTree::AddSharedText(Node& relative, Relationship relationship, std::string_view key,
                                std::shared_ptr<const std::string> text, std::string image) {
  if (!text) {
    throw host::HostError(host::kInvalidArgument);
  }
  return Insert(&relative, relationship, key, std::move(text), std::move(image));
}

Node& ResultTree::Add(NodeIndex relativeIndex, Relationship relationship,
                      const std::optional<std::string>& key, std::string text, std::string image) {
  return Insert(&Item(relativeIndex), relationship, key,
                std::make_shared<const std::string>(std::move(text)), std::move(image));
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

Node& ResultTree::Insert(Node* relative, Relationship relationship,
                         std::optional<std::string_view> key,
                         std::shared_ptr<const std::string> text, std::string image) {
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
  // The key is looked up once: taken when it is free, refused when not.
  const std::size_t keyBlocks = keyBlocks_.size();
  const std::size_t keyBlockUsed = keyBlockUsed_;
  const std::size_t keyBlockSize = keyBlockSize_;
  std::optional<std::string_view> kept;
  if (key) {
    kept = KeepKey(*key);
  }
  Node& node =
      nodes_.emplace_back(*this, Count() + 1, kept, std::move(text), Intern(std::move(image)));
  if (node.hasKey_ && !byKey_.Add(node)) {
    nodes_.pop_back();
    // The refused key's room is given back.
    keyBlocks_.resize(keyBlocks);
    keyBlockUsed_ = keyBlockUsed;
    keyBlockSize_ = keyBlockSize;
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
