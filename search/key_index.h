#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tessaly::search {

class Node;

// The keyed nodes of a result tree by key: a hash table of open slots probed one after the
// other, each with a node and the hash of its key. A large search adds tens of thousands of
// keys; a slot table looks at one or two neighbouring slots a key and allocates nothing per key,
// where a map of linked entries follows several pointers. Keys are the nodes' own, which never
// change; nothing is ever taken out but by Clear.
class KeyIndex {
 public:
  // The node with this key, or nullptr.
  Node* Find(std::string_view key) const;
  // Adds the node under its key; false, adding nothing, when a node with that key is in already.
  bool Add(Node& node);
  void Clear();

 private:
  struct Slot {
    std::size_t hash = 0;
    Node* node = nullptr;  // nullptr: the slot is free
  };

  // The slot that holds the key, or else the free slot where it goes.
  std::size_t SlotOf(std::string_view key, std::size_t hash) const;
  // Twice the slots, so that at most half of them are taken.
  void Grow();

  std::vector<Slot> slots_;  // empty, or a power of two of them
  std::size_t count_ = 0;    // the slots taken
};

}  // namespace tessaly::search
