#include "search/key_index.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace tessaly::search {

namespace {

constexpr std::size_t kFirstSize = 64;

}  // namespace

std::size_t KeyIndex::HashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

void KeyIndex::MakeRoom() {
  // At most four slots in five taken: few probes a key, and little room left empty.
  if ((count_ + 1) * 5 > slots_.size() * 4) {
    Grow();
  }
}

void KeyIndex::Put(const Place& place, std::size_t hash, NodeNumber node) {
  slots_[place.slot] = Slot{static_cast<std::uint32_t>(hash), node};
  ++count_;
}

void KeyIndex::Clear() {
  slots_ = {};
  count_ = 0;
}

void KeyIndex::Grow() {
  std::vector<Slot> old = std::exchange(slots_, {});
  slots_.resize(std::max(kFirstSize, old.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.node == 0) {
      continue;
    }
    std::size_t i = slot.check & mask;
    while (slots_[i].node != 0) {
      i = (i + 1) & mask;
    }
    slots_[i] = slot;
  }
}

}  // namespace tessaly::search
