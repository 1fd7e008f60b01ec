#include "search/key_index.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "search/result_tree.h"

namespace tessaly::search {

namespace {

constexpr std::size_t kFirstSize = 64;

std::size_t HashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

}  // namespace

Node* KeyIndex::Find(std::string_view key) const {
  if (slots_.empty()) {
    return nullptr;
  }
  return slots_[SlotOf(key, HashOf(key))].node;
}

bool KeyIndex::Add(Node& node) {
  if ((count_ + 1) * 2 > slots_.size()) {
    Grow();
  }
  const std::size_t hash = HashOf(node.Key());
  Slot& slot = slots_[SlotOf(node.Key(), hash)];
  if (slot.node != nullptr) {
    return false;
  }
  slot = Slot{hash, &node};
  ++count_;
  return true;
}

void KeyIndex::Clear() {
  slots_ = {};
  count_ = 0;
}

std::size_t KeyIndex::SlotOf(std::string_view key, std::size_t hash) const {
  // Never endless: at least half of the slots are free.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.node == nullptr || (slot.hash == hash && slot.node->Key() == key)) {
      return i;
    }
  }
}

void KeyIndex::Grow() {
  std::vector<Slot> old = std::exchange(slots_, {});
  slots_.resize(std::max(kFirstSize, old.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.node == nullptr) {
      continue;
    }
    std::size_t i = slot.hash & mask;
    while (slots_[i].node != nullptr) {
      i = (i + 1) & mask;
    }
    slots_[i] = slot;
  }
}

}  // namespace tessaly::search
