#include "search/result_tree.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <tuple>

#include "base/error.h"
#include "search/keys.h"

namespace tessaly::search {

namespace {

static_assert(sizeof(Node) == 32, "a node is kept small: a search makes one for every hit");

bool operator<(const host::FindRange& a, const host::FindRange& b) {
  return std::tie(a.startLine, a.startColumn, a.endLine, a.endColumn) <
         std::tie(b.startLine, b.startColumn, b.endLine, b.endColumn);
}

std::size_t HitHash(std::uint32_t owner, const host::FindRange& range) {
  std::uint64_t hash = owner;
  for (const std::int32_t value :
       {range.startLine, range.startColumn, range.endLine, range.endColumn}) {
    hash = (hash ^ static_cast<std::uint32_t>(value)) * 0x9E3779B97F4A7C15ULL;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// The owner's key and the positions of a key of the hit form: four whole numbers at its end,
// each after a "/", written as WriteHitPositions writes them.
bool SplitHitKey(std::string_view key, std::string_view& owner, host::FindRange& range) {
  std::int32_t values[4];
  std::size_t end = key.size();
  for (int i = 3; i >= 0; --i) {
    const std::size_t slash = key.rfind('/', end == 0 ? 0 : end - 1);
    if (slash == std::string_view::npos || slash + 1 >= end) {
      return false;
    }
    const char* first = key.data() + slash + 1;
    const char* last = key.data() + end;
    const auto [stop, error] = std::from_chars(first, last, values[i]);
    if (error != std::errc() || stop != last) {
      return false;
    }
    end = slash;
  }
  range = host::FindRange{values[0], values[1], values[2], values[3]};
  char written[kHitPositionsRoom];
  const std::string_view canonical(
      written, static_cast<std::size_t>(WriteHitPositions(written, range) - written));
  if (key.substr(end) != canonical) {
    return false;  // "+1", "01" or "-0": not what a hit key holds
  }
  owner = key.substr(0, end);
  return true;
}

}  // namespace

// --- Node ---------------------------------------------------------------------------------

ResultTree& Node::Tree() const {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the header of the block the node stands in
  const auto* header = reinterpret_cast<const ResultTree::BlockHeader*>(
      reinterpret_cast<std::uintptr_t>(this) & ~(ResultTree::kBlockBytes - 1));
  return *header->tree;
}

Node::Number Node::OwnNumber() const {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(this);
  const std::uintptr_t block = at & ~(ResultTree::kBlockBytes - 1);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the header of the block the node stands in
  const auto* header = reinterpret_cast<const ResultTree::BlockHeader*>(block);
  return header->first + static_cast<Number>((at - block) / sizeof(Node) - 1);
}

std::string Node::Key() const {
  std::string key;
  if (HasKey()) {
    Tree().AppendKey(*this, key);
  }
  return key;
}

std::optional<host::FindRange> Node::HitRange() const {
  if ((flags_ & kHitKey) == 0) {
    return std::nullopt;
  }
  Number owner = 0;
  return Tree().HitRangeOf(*this, owner);
}

std::string_view Node::Text() const {
  std::string_view text = Tree().texts_.At(text_);
  if ((flags_ & kHitKey) != 0) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  }
  return text;
}

std::string_view Node::LineText() const {
  return Tree().texts_.At(text_);
}

const std::string& Node::Image() const {
  return Tree().interned_[image_];
}

const std::string& Node::Tag() const {
  return Tree().interned_[tag_];
}

std::optional<Color> Node::ForeColor() const {
  return color_ != 0 ? std::optional<Color>(Tree().colors_[color_ - 1u]) : std::nullopt;
}

NodeIndex Node::Index() const {
  return OwnNumber();
}

Node* Node::Parent() const {
  return Tree().NodeAt(parent_);
}

Node* Node::Child() const {
  return Tree().NodeAt(child_);
}

Node* Node::Next() const {
  return Tree().NodeAt(next_);
}

Node* Node::Previous() const {
  ResultTree& tree = Tree();
  const Number first = parent_ != 0 ? tree.NodeAt(parent_)->child_ : tree.firstTop_;
  return first == OwnNumber() ? nullptr : tree.NodeAt(previous_);
}

NodeIndex Node::Children() const {
  NodeIndex count = 0;
  for (const Node* child = Child(); child != nullptr; child = child->Next()) {
    ++count;
  }
  return count;
}

void Node::SetText(std::string_view text) {
  ResultTree& tree = Tree();
  text_ = tree.texts_.Keep(text);
  tree.nodeChanged_.Raise(*this);
}

void Node::SetTag(std::string_view tag) {
  ResultTree& tree = Tree();
  tag_ = tree.Intern(tag);
  tree.nodeChanged_.Raise(*this);
}

void Node::SetImage(std::string_view image) {
  ResultTree& tree = Tree();
  image_ = tree.Intern(image);
  tree.nodeChanged_.Raise(*this);
}

void Node::SetForeColor(Color color) {
  ResultTree& tree = Tree();
  color_ = tree.InternColor(color);
  tree.nodeChanged_.Raise(*this);
}

void Node::SetExpanded(bool expanded) {
  if (expanded == Expanded() || child_ == 0) {
    return;
  }
  flags_ = static_cast<std::uint8_t>(expanded ? flags_ | kExpanded : flags_ & ~kExpanded);
  ResultTree& tree = Tree();
  tree.nodeChanged_.Raise(*this);
  if (expanded) {
    tree.expand_.Raise(*this);
  } else {
    tree.collapse_.Raise(*this);
  }
}

void Node::EnsureVisible() {
  std::vector<Node*> ancestors;
  for (Node* p = Parent(); p != nullptr; p = p->Parent()) {
    ancestors.push_back(p);
  }
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    (*it)->SetExpanded(true);
  }
  Tree().scrollIntoView_.Raise(*this);
}

// --- ResultTree: nodes --------------------------------------------------------------------

void ResultTree::BlockFree::operator()(void* block) const {
  ::operator delete (block, std::align_val_t{kBlockBytes});
}

ResultTree::ResultTree() {
  interned_.emplace_back();  // number 0: no picture, no tag
}

ResultTree::~ResultTree() = default;

void ResultTree::Clear() {
  byKey_.Clear();
  blocks_.clear();
  count_ = 0;
  keys_.Clear();
  texts_.Clear();
  firstTop_ = 0;
  byHit_.Clear();
  hitsIndexed_ = 0;
  hitFormKeys_ = 0;
  lastHitOwner_ = 0;
  lastHitIsLatest_ = false;
  cleared_.Raise();
}

Node* ResultTree::NodeAt(Node::Number number) const {
  if (number == 0) {
    return nullptr;
  }
  const std::size_t i = number - 1;
  auto* block = static_cast<Node*>(blocks_[i / kNodesPerBlock].get());
  return block + 1 + i % kNodesPerBlock;
}

Node& ResultTree::NewNode() {
  static_assert(sizeof(BlockHeader) <= sizeof(Node), "the header takes the place of one node");
  if (count_ == UINT32_MAX) {
    throw std::bad_alloc();
  }
  const std::size_t i = count_;
  if (i % kNodesPerBlock == 0) {
    Block block(::operator new (kBlockBytes, std::align_val_t{kBlockBytes}));
    new (block.get()) BlockHeader{this, count_ + 1};
    blocks_.push_back(std::move(block));
  }
  auto* place = static_cast<Node*>(blocks_.back().get()) + 1 + i % kNodesPerBlock;
  Node* node = new (place) Node();
  ++count_;
  return *node;
}

std::uint16_t ResultTree::Intern(std::string_view text) {
  // A search asks for the same few texts over and over: the last one first.
  if (interned_[lastInterned_] == text) {
    return lastInterned_;
  }
  for (std::size_t i = 0; i < interned_.size(); ++i) {
    if (interned_[i] == text) {
      lastInterned_ = static_cast<std::uint16_t>(i);
      return lastInterned_;
    }
  }
  if (interned_.size() > UINT16_MAX) {
    throw std::bad_alloc();
  }
  interned_.emplace_back(text);
  lastInterned_ = static_cast<std::uint16_t>(interned_.size() - 1);
  return lastInterned_;
}

std::uint16_t ResultTree::InternColor(Color color) {
  const auto known = std::find(colors_.begin(), colors_.end(), color);
  if (known != colors_.end()) {
    return static_cast<std::uint16_t>(known - colors_.begin() + 1);
  }
  if (colors_.size() >= UINT16_MAX) {
    throw std::bad_alloc();
  }
  colors_.push_back(color);
  return static_cast<std::uint16_t>(colors_.size());
}

// --- ResultTree: keys ---------------------------------------------------------------------

host::FindRange ResultTree::HitRangeOf(const Node& node, Node::Number& owner) const {
  const unsigned char* at = keys_.BytesAt(node.key_);
  owner = static_cast<Node::Number>(ReadVarint(at));
  return ReadRange(at, host::FindRange{0, 0, 0, 0});
}

void ResultTree::AppendKey(const Node& node, std::string& out) const {
  if ((node.flags_ & Node::kHitKey) == 0) {
    out += keys_.At(node.key_);
    return;
  }
  Node::Number owner = 0;
  const host::FindRange range = HitRangeOf(node, owner);
  AppendKey(*NodeAt(owner), out);
  char positions[kHitPositionsRoom];
  out.append(positions, WriteHitPositions(positions, range));
}

bool ResultTree::HasKey(const Node& node, std::string_view key) const {
  return keys_.At(node.key_) == key;
}

KeyIndex::Place ResultTree::FreePlace(std::string_view key, std::size_t hash) {
  byKey_.MakeRoom();
  const KeyIndex::Place place =
      byKey_.Find(hash, [&](KeyIndex::NodeNumber n) { return HasKey(*NodeAt(n), key); });
  if (place.node != 0) {
    throw base::Error(base::ErrorCode::kKeyNotUnique);
  }
  return place;
}

Node& ResultTree::Item(std::string_view key) {
  Node* node = Find(key);
  if (node == nullptr) {
    throw base::Error(base::ErrorCode::kElementNotFound);
  }
  return *node;
}

Node& ResultTree::Item(NodeIndex index) {
  if (index < 1 || index > Count()) {
    throw base::Error(base::ErrorCode::kElementNotFound);
  }
  return *NodeAt(static_cast<Node::Number>(index));
}

Node* ResultTree::Find(std::string_view key) {
  const KeyIndex::Place place = byKey_.Find(
      KeyIndex::HashOf(key), [&](KeyIndex::NodeNumber n) { return HasKey(*NodeAt(n), key); });
  if (place.node != 0) {
    return NodeAt(place.node);
  }
  host::FindRange range;
  const Node* owner = HitOwnerOf(key, range);
  return owner != nullptr ? FindHit(owner->OwnNumber(), range) : nullptr;
}

Node* ResultTree::HitOwnerOf(std::string_view key, host::FindRange& range) {
  std::string_view ownerKey;
  if (lastHitOwner_ == 0 || !SplitHitKey(key, ownerKey, range)) {
    return nullptr;  // no hit yet, or not the form of a hit key
  }
  Node* owner = Find(ownerKey);
  return owner != nullptr && (owner->flags_ & Node::kOwnsHits) != 0 ? owner : nullptr;
}

Node* ResultTree::FindHit(Node::Number owner, const host::FindRange& range) {
  const auto hitOf = [this](Node::Number n, Node::Number& hitOwner) {
    return HitRangeOf(*NodeAt(n), hitOwner);
  };
  for (; hitsIndexed_ < count_; ++hitsIndexed_) {
    const Node::Number n = hitsIndexed_ + 1;
    if ((NodeAt(n)->flags_ & Node::kHitKey) == 0) {
      continue;
    }
    Node::Number hitOwner = 0;
    const host::FindRange hit = hitOf(n, hitOwner);
    const std::size_t hash = HitHash(hitOwner, hit);
    byHit_.MakeRoom();
    byHit_.Put(byHit_.Find(hash, [](KeyIndex::NodeNumber) { return false; }), hash, n);
  }
  const KeyIndex::Place place = byHit_.Find(HitHash(owner, range), [&](KeyIndex::NodeNumber n) {
    Node::Number hitOwner = 0;
    return hitOf(n, hitOwner) == range && hitOwner == owner;
  });
  return NodeAt(place.node);
}

void ResultTree::CheckHitIsNew(Node& owner, const host::FindRange& range) {
  const Node::Number number = owner.OwnNumber();
  bool isNew = false;
  if (number != lastHitOwner_) {
    // An owner's first hit comes after all its others.
    isNew = (owner.flags_ & Node::kOwnsHits) == 0;
    lastHitIsLatest_ = isNew;
    lastHitOwner_ = number;
    lastHit_ = range;
  } else if (lastHitIsLatest_ && lastHit_ < range) {
    isNew = true;
    lastHit_ = range;
  }
  if (!isNew && FindHit(number, range) != nullptr) {
    throw base::Error(base::ErrorCode::kKeyNotUnique);
  }
  if (hitFormKeys_ > 0) {
    std::string key;
    AppendKey(owner, key);
    char positions[kHitPositionsRoom];
    key.append(positions, WriteHitPositions(positions, range));
    if (byKey_
            .Find(KeyIndex::HashOf(key),
                  [&](KeyIndex::NodeNumber n) { return HasKey(*NodeAt(n), key); })
            .node != 0) {
      throw base::Error(base::ErrorCode::kKeyNotUnique);
    }
  }
}

// --- ResultTree: adding -------------------------------------------------------------------

Node& ResultTree::Add(const std::optional<std::string>& key, std::string_view text,
                      std::string_view image) {
  return Insert(nullptr, Relationship::Last, key, texts_.Keep(text), image);
}

Node& ResultTree::Add(const std::string& relativeKey, Relationship relationship,
                      const std::optional<std::string>& key, std::string_view text,
                      std::string_view image) {
  Node* relative = Find(relativeKey);
  if (relative == nullptr) {
    throw base::Error(base::ErrorCode::kElementNotFound);
  }
  return Insert(relative, relationship, key, texts_.Keep(text), image);
}

Node& ResultTree::Add(Node& relative, Relationship relationship,
                      const std::optional<std::string>& key, std::string_view text,
                      std::string_view image) {
  return Insert(&relative, relationship, key, texts_.Keep(text), image);
}

Node& ResultTree::Add(NodeIndex relativeIndex, Relationship relationship,
                      const std::optional<std::string>& key, std::string_view text,
                      std::string_view image) {
  return Insert(&Item(relativeIndex), relationship, key, texts_.Keep(text), image);
}

SharedText ResultTree::KeepText(std::string_view text) {
  return SharedText(texts_.Keep(text));
}

Node& ResultTree::Add(Node& relative, Relationship relationship,
                      const std::optional<std::string>& key, SharedText text,
                      std::string_view image) {
  return Insert(&relative, relationship, key, text.ref_, image);
}

Node& ResultTree::AddHit(Node& parent, const Node& keyOwner, const host::FindRange& range,
                         SharedText text, const HitLook& look) {
  if (!keyOwner.HasKey()) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  const Node::Number owner = keyOwner.OwnNumber();
  Node& ownerNode = *NodeAt(owner);
  CheckHitIsNew(ownerNode, range);

  // What the key holds: its owner, and the positions, the end as distances from the start.
  unsigned char record[kVarintRoom + kRangeRoom];
  unsigned char* const at =
      WriteRange(WriteVarint(record, owner), range, host::FindRange{0, 0, 0, 0});
  const TextStore::Ref key = keys_.KeepBytes(record, static_cast<std::size_t>(at - record));
  const std::uint16_t image = Intern(look.image);
  const std::uint16_t tag = Intern(look.tag);
  const std::uint16_t color = look.foreColor ? InternColor(*look.foreColor) : 0;

  Node& node = NewNode();
  node.key_ = key;
  node.text_ = text.ref_;
  node.image_ = image;
  node.tag_ = tag;
  node.color_ = color;
  node.flags_ = Node::kHasKey | Node::kHitKey;
  ownerNode.flags_ |= Node::kOwnsHits;
  Node* const first = NodeAt(parent.child_);
  LinkAfter(node, parent.OwnNumber(), first != nullptr ? first->previous_ : 0);
  nodeAdded_.Raise(node);
  return node;
}

void ResultTree::PlaceOf(Node* relative, Relationship relationship, Node::Number& parent,
                         Node::Number& previous) const {
  const auto lastOf = [this](Node::Number first) {
    return first != 0 ? NodeAt(first)->previous_ : 0;
  };
  if (relative == nullptr) {
    parent = 0;
    previous = lastOf(firstTop_);
    return;
  }
  switch (relationship) {
    case Relationship::Child:
      parent = relative->OwnNumber();
      previous = lastOf(relative->child_);
      break;
    case Relationship::First:
      parent = relative->parent_;
      previous = 0;
      break;
    case Relationship::Last:
      parent = relative->parent_;
      previous = lastOf(parent != 0 ? NodeAt(parent)->child_ : firstTop_);
      break;
    case Relationship::Next:
      parent = relative->parent_;
      previous = relative->OwnNumber();
      break;
    case Relationship::Previous: {
      parent = relative->parent_;
      const Node* before = relative->Previous();
      previous = before != nullptr ? before->OwnNumber() : 0;
      break;
    }
    default:
      throw base::Error(base::ErrorCode::kInvalidArgument);
  }
}

Node& ResultTree::Insert(Node* relative, Relationship relationship,
                         const std::optional<std::string>& key, TextStore::Ref text,
                         std::string_view image) {
  Node::Number parent = 0;
  Node::Number previous = 0;
  PlaceOf(relative, relationship, parent, previous);
  // The key is looked up once: taken when it is free, refused when not.
  std::size_t hash = 0;
  KeyIndex::Place place;
  TextStore::Ref keyRef = 0;
  bool hitForm = false;
  if (key) {
    hash = KeyIndex::HashOf(*key);
    place = FreePlace(*key, hash);
    // A key of the hit form is new only if no hit has it either.
    std::string_view ownerKey;
    host::FindRange range;
    hitForm = SplitHitKey(*key, ownerKey, range);
    if (hitForm) {
      if (const Node* owner = HitOwnerOf(*key, range);
          owner != nullptr && FindHit(owner->OwnNumber(), range) != nullptr) {
        throw base::Error(base::ErrorCode::kKeyNotUnique);
      }
    }
    keyRef = keys_.Keep(*key);
  }
  const std::uint16_t imageNumber = Intern(image);
  Node& node = NewNode();
  node.text_ = text;
  node.image_ = imageNumber;
  if (key) {
    node.key_ = keyRef;
    node.flags_ = Node::kHasKey;
    byKey_.Put(place, hash, node.OwnNumber());
    if (hitForm) {
      ++hitFormKeys_;
    }
  }
  LinkAfter(node, parent, previous);
  nodeAdded_.Raise(node);
  return node;
}

void ResultTree::LinkAfter(Node& node, Node::Number parent, Node::Number previous) {
  const Node::Number self = node.OwnNumber();
  Node::Number& first = FirstOf(parent);
  node.parent_ = parent;
  if (first == 0) {
    // The only one: first and last at once.
    first = self;
    node.previous_ = self;
    return;
  }
  Node& head = *NodeAt(first);
  if (previous == 0) {
    // First: the old first one follows, and the last one is named by the new first one.
    node.next_ = first;
    node.previous_ = head.previous_;
    head.previous_ = self;
    first = self;
    return;
  }
  Node& before = *NodeAt(previous);
  node.previous_ = previous;
  node.next_ = before.next_;
  before.next_ = self;
  if (node.next_ != 0) {
    NodeAt(node.next_)->previous_ = self;
  } else {
    head.previous_ = self;  // the new last one
  }
}

}  // namespace tessaly::search
