/*
 * Passes the hits of a search into the result tree and keeps, by tree node, the component and
 * designer range that are asked for later. Add fills the maps while the search runs; ComponentOf,
 * RangeOf and FieldsOf read them, so they need a node of this same tree.
 */
#include "tools/find/found_hits.h"

#include "search/tables.h"

namespace tessaly::tools {

host::memory::MemoryComponent* MemoryComponentOf(const search::HitComponent& component) {
  auto* module = dynamic_cast<host::memory::MemoryCodeModule*>(&component.Module());
  if (module == nullptr) {
    return nullptr;
  }
  return dynamic_cast<host::memory::MemoryComponent*>(module->Parent().get());
}

const search::Node* ComponentNodeOf(const search::Node& hit) {
  const search::Node* at = hit.Parent();
  // With hits grouped by procedure, a procedure node stands between the hit and its component, so
  // it is stepped over.
  while (at != nullptr && at->Tag() == search::kTagProcedure) {
    at = at->Parent();
  }
  return at;
}

FoundHits::FoundHits(bool groupByProcedure) : sink_(*tree_, groupByProcedure) {}

void FoundHits::BeginComponent(const search::HitComponent& component) {
  sink_.BeginComponent(component);
}

void FoundHits::Add(const search::Hit& hit) {
  const search::Node& node = sink_.AddNode(hit);
  ++hits_;
  // Hits of one component in a row share its node, so the entry is written at the first of them.
  if (sink_.ComponentNode() != lastComponentNode_) {
    lastComponentNode_ = sink_.ComponentNode();
    components_[lastComponentNode_] = FoundComponent{
        hit.component.ProjectName(), hit.component.Name(), MemoryComponentOf(hit.component)};
  }
  if (hit.kind == search::HitKind::Designer) {
    designerRanges_[&node] = hit.range;
  }
}

const FoundComponent* FoundHits::ComponentOf(const search::Node& hit) const {
  const auto found = components_.find(ComponentNodeOf(hit));
  return found != components_.end() ? &found->second : nullptr;
}

host::FindRange FoundHits::RangeOf(const search::Node& hit) const {
  // A node without a range of its own is looked up among the designer hits; one found in neither
  // place gives all zeros.
  if (const std::optional<host::FindRange> range = hit.HitRange()) {
    return *range;
  }
  const auto designer = designerRanges_.find(&hit);
  return designer != designerRanges_.end() ? designer->second : host::FindRange{0, 0, 0, 0};
}

search::HitKeyFields FoundHits::FieldsOf(const search::Node& hit) const {
  search::HitKeyFields fields;
  if (const FoundComponent* component = ComponentOf(hit)) {
    fields.project = component->project;
    fields.component = component->name;
  }
  fields.position = RangeOf(hit);
  return fields;
}

}  // namespace tessaly::tools
