#pragma once

// The hits of a search as the command-line finder keeps them: the tool window's result tree,
// which the printers walk in its order, and of each component and designer hit in it what the
// search handed over, so that no printer reads a key back or looks a name up.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "host/memory/model.h"
#include "search/hit_sink.h"
#include "search/keys.h"
#include "search/result_tree.h"
#include "search/tree_sink.h"

namespace tessaly::tools {

// The in-memory component of a component that the search met; nullptr for one of another IDE.
host::memory::MemoryComponent* MemoryComponentOf(const search::HitComponent& component);

// A component with hits in the tree.
struct FoundComponent {
  std::string project;
  std::string name;
  host::memory::MemoryComponent* component = nullptr;
};

class FoundHits : public search::HitSink {
 public:
  explicit FoundHits(bool groupByProcedure);

  bool NeedsProcedures() const override { return sink_.NeedsProcedures(); }
  void BeginComponent(const search::HitComponent& component) override;
  void Add(const search::Hit& hit) override;
  void LockedProject(host::VBProject& project, const std::string& name) override {
    sink_.LockedProject(project, name);
  }
  void End(const search::SearchOutcome& outcome) override { sink_.End(outcome); }

  const search::ResultTree& Tree() const { return *tree_; }
  // The hits in the tree.
  std::int64_t Hits() const { return hits_; }

  // Of a hit node of the tree: its component, its range (for a designer hit the file line and
  // its columns there), and both as the fields of a hit key.
  const FoundComponent* ComponentOf(const search::Node& hit) const;
  host::FindRange RangeOf(const search::Node& hit) const;
  search::HitKeyFields FieldsOf(const search::Node& hit) const;

 private:
  std::unique_ptr<search::ResultTree> tree_ = std::make_unique<search::ResultTree>();
  search::TreeSink sink_;
  std::int64_t hits_ = 0;
  const search::Node* lastComponentNode_ = nullptr;
  std::unordered_map<const search::Node*, FoundComponent> components_;
  std::unordered_map<const search::Node*, host::FindRange> designerRanges_;
};

// The component node above a hit node, or nullptr.
const search::Node* ComponentNodeOf(const search::Node& hit);

}  // namespace tessaly::tools
