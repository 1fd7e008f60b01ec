#pragma once

// The result tree: an ordered forest of keyed nodes, with the operations and notifications of the
// tree control that shows it. Nodes are owned by the tree; a Node& handed out stays valid until
// the next Clear. Lookup by key and by index are O(1).

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/signal.h"
#include "search/key_index.h"

namespace tessaly::search {

// A node's index: 1 for the first node added since the last Clear, counting up. Wide, since a
// search over a large codebase makes far more than 32,767 nodes.
using NodeIndex = std::int64_t;

// Where Add puts a node relative to another (the tree control's tvw values).
enum class Relationship : std::int32_t { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };

// Colours in the 0x00BBGGRR layout.
using Color = std::uint32_t;
constexpr Color kCommentColor = 0x008000;  // dark green: red 0, green 128, blue 0

class ResultTree;

class Node {
 public:
  // Nodes are made by ResultTree::Add only: key is kept by the tree, image is one of its
  // interned texts.
  Node(ResultTree& tree, NodeIndex index, std::optional<std::string_view> key,
       std::shared_ptr<const std::string> text, const std::string* image);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  Node(Node&&) = delete;
  Node& operator=(Node&&) = delete;
  ~Node() = default;

  // The key; empty for a node added without one (see HasKey). It lives as long as the node.
  std::string_view Key() const { return key_; }
  bool HasKey() const { return hasKey_; }
  const std::string& Text() const { return *text_; }
  const std::string& Image() const { return *image_; }
  const std::string& Tag() const { return *tag_; }
  // The text colour; none means the view's default.
  std::optional<Color> ForeColor() const {
    return hasForeColor_ ? std::optional<Color>(foreColor_) : std::nullopt;
  }
  bool Expanded() const { return expanded_; }
  NodeIndex Index() const { return index_; }

  Node* Parent() const { return parent_; }
  Node* Child() const { return firstChild_; }
  Node* Next() const { return next_; }
  Node* Previous() const { return previous_; }
  NodeIndex Children() const { return childCount_; }

  void SetTag(std::string tag);
  void SetImage(std::string image);
  void SetForeColor(Color color);
  // Expands or collapses the node, raising the tree's Expand or Collapse notification, as the tree
  // control does whether the user or code changes the state. A node without children cannot be
  // expanded, and setting the state the node already has changes nothing; neither raises anything.
  void SetExpanded(bool expanded);
  // Expands every collapsed ancestor (outermost first, each raising Expand) and asks the view to
  // scroll the node into sight.
  void EnsureVisible();

 private:
  friend class ResultTree;

  // A search makes a node for every hit, so a node is kept small: its key is held by the
  // tree's key store, its text may be shared with other nodes (the hits on one line), and its
  // picture and tag are among the few texts the tree keeps once each.
  ResultTree& tree_;
  std::string_view key_;
  std::shared_ptr<const std::string> text_;
  const std::string* image_;
  const std::string* tag_;
  Node* parent_ = nullptr;
  Node* firstChild_ = nullptr;
  Node* lastChild_ = nullptr;
  Node* next_ = nullptr;
  Node* previous_ = nullptr;
  NodeIndex index_;
  NodeIndex childCount_ = 0;
  Color foreColor_ = 0;
  bool hasForeColor_ = false;
  bool hasKey_;
  bool expanded_ = false;
};

class ResultTree {
 public:
  ResultTree() = default;
  ResultTree(const ResultTree&) = delete;
  ResultTree& operator=(const ResultTree&) = delete;

  // Removes every node; the next node added gets index 1.
  void Clear();

  // Appends a top-level node after all existing top-level nodes.
  Node& Add(const std::optional<std::string>& key, std::string text, std::string image);
  // Adds a node relative to the node with the key relativeKey.
  Node& Add(const std::string& relativeKey, Relationship relationship,
            const std::optional<std::string>& key, std::string text, std::string image);
  // Adds a node relative to a node of this tree.
  Node& Add(Node& relative, Relationship relationship, const std::optional<std::string>& key,
            std::string text, std::string image);
  // The same with a text that other nodes may share, so that it is held once.
  // The key is copied.
  Node& AddSharedText(Node& relative, Relationship relationship, std::string_view key,
                      std::shared_ptr<const std::string> text, std::string image);
  // Adds a node relative to the node with the index relativeIndex.
  Node& Add(NodeIndex relativeIndex, Relationship relationship,
            const std::optional<std::string>& key, std::string text, std::string image);

  // The node with that key; throws HostError("Element not found") when there is none.
  Node& Item(const std::string& key);
  // The node with that index; throws HostError("Element not found") when there is none.
  Node& Item(NodeIndex index);
  // The node with that key, or nullptr.
  Node* Find(const std::string& key);

  NodeIndex Count() const { return static_cast<NodeIndex>(nodes_.size()); }
  // The first top-level node, or nullptr when the tree is empty.
  Node* Root() const { return firstTop_; }

  // Notifications of the tree control.
  host::Signal<Node&>& Expand() { return expand_; }
  host::Signal<Node&>& Collapse() { return collapse_; }
  // For the view that draws the tree: every change of the content and look.
  host::Signal<>& Cleared() { return cleared_; }
  host::Signal<Node&>& NodeAdded() { return nodeAdded_; }
  host::Signal<Node&>& NodeChanged() { return nodeChanged_; }
  host::Signal<Node&>& ScrollIntoView() { return scrollIntoView_; }

 private:
  friend class Node;

  Node& Insert(Node* relative, Relationship relationship, std::optional<std::string_view> key,
               std::shared_ptr<const std::string> text, std::string image);
  // The tree's one copy of a picture key or tag.
  const std::string* Intern(std::string text);
  // A copy of a key in the key store, which keeps it until Clear.
  std::string_view KeepKey(std::string_view key);
  // Links node among the children of parent (the top level when nullptr), after previous
  // (first when nullptr).
  void LinkAfter(Node& node, Node* parent, Node* previous);

  // In order of addition: nodes_[i] has index i + 1. A deque, so that a node never moves and
  // nodes come in blocks rather than an allocation each.
  std::deque<Node> nodes_;
  KeyIndex byKey_;  // the nodes that have a key
  // The keys of the nodes, one after the other in blocks that never move.
  std::vector<std::unique_ptr<char[]>> keyBlocks_;
  std::size_t keyBlockUsed_ = 0;
  std::size_t keyBlockSize_ = 0;
  // The picture keys and tags in use: a handful of texts, each held once.
  std::deque<std::string> interned_;
  const std::string* lastInterned_ = nullptr;
  Node* firstTop_ = nullptr;
  Node* lastTop_ = nullptr;

  host::Signal<Node&> expand_;
  host::Signal<Node&> collapse_;
  host::Signal<> cleared_;
  host::Signal<Node&> nodeAdded_;
  host::Signal<Node&> nodeChanged_;
  host::Signal<Node&> scrollIntoView_;
};

}  // namespace tessaly::search
