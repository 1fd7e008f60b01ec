#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessaly::search {

// The keyed nodes of a result tree by key: a hash table of open slots probed one after the
// other, each with a node's number and part of the hash of its key, eight bytes a key. A large
// search adds a hundred thousand keys; a slot table looks at one or two neighbouring slots a key
// and allocates nothing per key. The keys themselves stay with the tree, which tells the index
// whether a node has a given key; nothing is ever taken out but by Clear.
class KeyIndex {
 public:
  using NodeNumber = std::uint32_t;  // 1 and up; 0 is no node

  static std::size_t HashOf(std::string_view key);

  // Where a key is, or where it would go: valid until the next Put or Clear.
  struct Place {
    std::size_t slot = 0;
    NodeNumber node = 0;  // the node with the key; 0 when none has it
  };

  // The place of the key with this hash; hasKey(node) tells whether node has the key. Before
  // a Put, call MakeRoom first.
  template <class HasKey>
  Place Find(std::size_t hash, const HasKey& hasKey) const {
    if (slots_.empty()) {
      return {};
    }
    // Never endless: a fifth of the slots at least is free.
    const std::size_t mask = slots_.size() - 1;
    const auto check = static_cast<std::uint32_t>(hash);
    for (std::size_t i = check & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.node == 0 || (slot.check == check && hasKey(slot.node))) {
        return {i, slot.node};
      }
    }
  }

  // Room for one key more, so that a place found next stays where Put then puts it.
  void MakeRoom();
  // Puts node at the free place that Find gave for its key.
  void Put(const Place& place, std::size_t hash, NodeNumber node);
  void Clear();

 private:
  struct Slot {
    std::uint32_t check = 0;  // the low bits of the key's hash
    NodeNumber node = 0;
  };

  // Twice the slots. A slot's place comes from the low bits of the hash, which it keeps.
  void Grow();

  std::vector<Slot> slots_;  // empty, or a power of two of them
  std::size_t count_ = 0;    // the slots taken
};

}  // namespace tessaly::search
