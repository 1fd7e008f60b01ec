#pragma once

// The result tree: an ordered forest of keyed nodes, with the operations and notifications of the
// tree control that shows it. Nodes are owned by the tree; a Node& handed out stays valid until
// the next Clear. Lookup by key and by index are O(1) (the hits' keys are indexed on the first
// lookup of one, once for all the hits added until then).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ide.h"
#include "host/signal.h"
#include "search/key_index.h"
#include "search/text_store.h"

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

// A search makes a node for every hit, so a node is kept to 32 bytes: its links are the numbers
// of other nodes, its key and text are references into the tree's stores, its picture, tag and
// colour are numbers of the few of each the tree keeps once, and its tree and index come from
// where it stands (see ResultTree's node blocks).
class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  Node(Node&&) = delete;
  Node& operator=(Node&&) = delete;
  ~Node() = default;

  // The key; empty for a node added without one (see HasKey).
  std::string Key() const;
  // For a hit added with AddHit, its range, read without writing out the key; none for any
  // other node.
  std::optional<host::FindRange> HitRange() const;
  bool HasKey() const { return (flags_ & kHasKey) != 0; }
  // The text, held by the tree until Clear. A hit added with AddHit shows its line without the
  // leading spaces.
  std::string_view Text() const;
  // For a hit added with AddHit, its whole line as the search read it; any other node's Text.
  std::string_view LineText() const;
  const std::string& Image() const;
  const std::string& Tag() const;
  // The text colour; none means the view's default.
  std::optional<Color> ForeColor() const;
  bool Expanded() const { return (flags_ & kExpanded) != 0; }
  NodeIndex Index() const;

  Node* Parent() const;
  Node* Child() const;
  Node* Next() const;
  Node* Previous() const;
  NodeIndex Children() const;

  // Replaces the text (of a hit: its line).
  void SetText(std::string_view text);
  void SetTag(std::string_view tag);
  void SetImage(std::string_view image);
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

  using Number = std::uint32_t;  // a node's index; 0 is none

  static constexpr std::uint8_t kHasKey = 1;
  static constexpr std::uint8_t kHitKey = 2;  // the key is the hit form (ResultTree::AddHit)
  static constexpr std::uint8_t kExpanded = 4;
  static constexpr std::uint8_t kOwnsHits = 8;  // the owner of hit keys (ResultTree::AddHit)

  Node() = default;
  ResultTree& Tree() const;
  Number OwnNumber() const;

  Number parent_ = 0;
  Number child_ = 0;  // the first child
  Number next_ = 0;
  // The sibling before; for the first child (or the first top-level node), the last one, so
  // that adding at the end needs no link of its own.
  Number previous_ = 0;
  TextStore::Ref key_ = 0;
  TextStore::Ref text_ = 0;
  std::uint16_t image_ = 0;
  std::uint16_t tag_ = 0;
  std::uint16_t color_ = 0;  // 0: the view's default
  std::uint8_t flags_ = 0;
};

// A text that the tree keeps once for several nodes (the hits on one line), until Clear.
class SharedText {
 public:
  SharedText() = default;

 private:
  friend class ResultTree;
  explicit SharedText(TextStore::Ref ref) : ref_(ref) {}
  TextStore::Ref ref_ = 0;
};

// How a hit node looks; it has it from the start, so that adding it is one NodeAdded.
struct HitLook {
  std::string_view image;
  std::string_view tag;
  std::optional<Color> foreColor;
};

class ResultTree {
 public:
  ResultTree();
  ResultTree(const ResultTree&) = delete;
  ResultTree& operator=(const ResultTree&) = delete;
  ~ResultTree();

  // Removes every node; the next node added gets index 1.
  void Clear();

  // Appends a top-level node after all existing top-level nodes.
  Node& Add(const std::optional<std::string>& key, std::string_view text, std::string_view image);
  // Adds a node relative to the node with the key relativeKey.
  Node& Add(const std::string& relativeKey, Relationship relationship,
            const std::optional<std::string>& key, std::string_view text, std::string_view image);
  // Adds a node relative to a node of this tree.
  Node& Add(Node& relative, Relationship relationship, const std::optional<std::string>& key,
            std::string_view text, std::string_view image);
  // Adds a node relative to the node with the index relativeIndex.
  Node& Add(NodeIndex relativeIndex, Relationship relationship,
            const std::optional<std::string>& key, std::string_view text, std::string_view image);

  // Keeps a text for the nodes that AddHit and Add add with it; for AddHit, the hit's whole line.
  SharedText KeepText(std::string_view text);
  // Adds a node relative to a node of this tree with a text that KeepText kept since the last
  // Clear.
  Node& Add(Node& relative, Relationship relationship, const std::optional<std::string>& key,
            SharedText text, std::string_view image);
  // Adds a hit node as the last child of parent: its key is the key of keyOwner (a node with a
  // key) followed by "/" and each of the four positions of range (search/keys.h), its text one
  // that KeepText kept since the last Clear. Throws base::Error("Key is not unique in
  // collection") as Add does, and base::Error("Invalid procedure call or argument") for a
  // keyOwner without a key. Cheapest when each owner's hits come in the order of their
  // positions, as a search finds them.
  Node& AddHit(Node& parent, const Node& keyOwner, const host::FindRange& range, SharedText text,
               const HitLook& look);

  // The node with that key; throws base::Error("Element not found") when there is none.
  Node& Item(std::string_view key);
  // The node with that index; throws base::Error("Element not found") when there is none.
  Node& Item(NodeIndex index);
  // The node with that key, or nullptr.
  Node* Find(std::string_view key);

  NodeIndex Count() const { return count_; }
  // The first top-level node, or nullptr when the tree is empty.
  Node* Root() const { return NodeAt(firstTop_); }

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

  // Nodes stand in blocks of kBlockBytes aligned to their size. A block's first node-sized
  // place holds its header, so that a node finds its tree and its index from its own address.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
  static constexpr std::size_t kNodesPerBlock = kBlockBytes / sizeof(Node) - 1;
  struct BlockHeader {
    ResultTree* tree;
    Node::Number first;  // the number of the block's first node
  };
  struct BlockFree {
    void operator()(void* block) const;
  };
  using Block = std::unique_ptr<void, BlockFree>;

  Node* NodeAt(Node::Number number) const;
  // A new node at the end of the blocks, with the next number.
  Node& NewNode();
  Node& Insert(Node* relative, Relationship relationship, const std::optional<std::string>& key,
               TextStore::Ref text, std::string_view image);
  // Where a node goes relative to another: its parent, and the sibling it follows (0: first).
  void PlaceOf(Node* relative, Relationship relationship, Node::Number& parent,
               Node::Number& previous) const;
  // Links node among the children of parent (the top level when 0), after previous (first when
  // 0).
  void LinkAfter(Node& node, Node::Number parent, Node::Number previous);
  Node::Number& FirstOf(Node::Number parent) {
    return parent != 0 ? NodeAt(parent)->child_ : firstTop_;
  }

  // The tree's one copy of a picture key, tag or colour, by number.
  std::uint16_t Intern(std::string_view text);
  std::uint16_t InternColor(Color color);

  // Keys: the hit form holds its owner and its positions; the text form the key itself.
  void AppendKey(const Node& node, std::string& out) const;
  // Whether a node with a key of the text form has this key.
  bool HasKey(const Node& node, std::string_view key) const;
  host::FindRange HitRangeOf(const Node& node, Node::Number& owner) const;
  // The index's place for a text key, refusing a key taken already.
  KeyIndex::Place FreePlace(std::string_view key, std::size_t hash);
  // The hit of owner at range, or nullptr.
  Node* FindHit(Node::Number owner, const host::FindRange& range);
  // The hit key's owner and positions, when key has the form of one and its owner is here.
  Node* HitOwnerOf(std::string_view key, host::FindRange& range);
  // Refuses a hit whose key another node has already.
  void CheckHitIsNew(Node& owner, const host::FindRange& range);

  std::vector<Block> blocks_;
  Node::Number count_ = 0;
  // The nodes with a key of the text form by key; those with a key of the hit form by owner
  // and positions. A search adds hits in order, each owner's after one another and each after
  // the one before, so a hit's key is new when it comes after its owner's last: the hits go into
  // their index only when some lookup needs it (the tool window looks none up).
  KeyIndex byKey_;
  KeyIndex byHit_;
  Node::Number hitsIndexed_ = 0;  // byHit_ holds the hits among the nodes up to this number
  std::size_t hitFormKeys_ = 0;   // text keys of the hit form, which hits must not take
  Node::Number lastHitOwner_ = 0;
  host::FindRange lastHit_;       // of lastHitOwner_: its last hit, after all its others
  bool lastHitIsLatest_ = false;  // lastHit_ comes after every other hit of lastHitOwner_
  TextStore keys_;
  TextStore texts_;
  // The picture keys and tags in use, and the colours: a handful, each held once.
  std::deque<std::string> interned_;
  std::uint16_t lastInterned_ = 0;
  std::vector<Color> colors_;
  Node::Number firstTop_ = 0;

  host::Signal<Node&> expand_;
  host::Signal<Node&> collapse_;
  host::Signal<> cleared_;
  host::Signal<Node&> nodeAdded_;
  host::Signal<Node&> nodeChanged_;
  host::Signal<Node&> scrollIntoView_;
};

}  // namespace tessaly::search
