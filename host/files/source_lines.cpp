#include "host/files/source_lines.h"

#include <algorithm>
#include <utility>

namespace tessaly::host::files {

SourceLines::SourceLines(std::int32_t firstLine, std::vector<std::int32_t> hiddenBefore)
    : firstLine_(firstLine), hiddenBefore_(std::move(hiddenBefore)) {}

std::int32_t SourceLines::FileLine(std::int32_t paneLine) const {
  const auto hidden = std::upper_bound(hiddenBefore_.begin(), hiddenBefore_.end(), paneLine);
  return firstLine_ + paneLine - 1 + static_cast<std::int32_t>(hidden - hiddenBefore_.begin());
}

void ComponentSources::Add(const memory::MemoryComponent* component, ComponentSource source) {
  sources_.insert_or_assign(component, std::move(source));
}

void ComponentSources::Reserve(std::size_t more) {
  const std::size_t needed = sources_.size() + more;
  const auto room = static_cast<std::size_t>(static_cast<float>(sources_.bucket_count()) *
                                             sources_.max_load_factor());
  if (needed > room) {
    sources_.reserve(std::max(needed, 2 * sources_.size()));
  }
}

const ComponentSource* ComponentSources::Find(const memory::MemoryComponent* component) const {
  const auto found = sources_.find(component);
  return found == sources_.end() ? nullptr : &found->second;
}

}  // namespace tessaly::host::files
