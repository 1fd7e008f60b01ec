#pragma once

// The result tree as a sink of hits: it makes the nodes of the tool window's tree as the hits
// come, composing the keys that the tree and the host need, and puts the summary node first
// when the search ends.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "search/hit_sink.h"
#include "search/result_tree.h"
#include "search/search_projects.h"

namespace tessaly::search {

class TreeSink : public HitSink {
 public:
  // Fills tree, which the caller has cleared; with groupByProcedure the hits of a component
  // hang under their procedures' nodes.
  TreeSink(ResultTree& tree, bool groupByProcedure);

  bool NeedsProcedures() const override { return groupByProcedure_; }
  void BeginComponent(const HitComponent& component) override;
  void Add(const Hit& hit) override { AddNode(hit); }
  // Adds the project's node, its text saying that it was not searched.
  void LockedProject(host::VBProject& project, const std::string& name) override;
  // Adds the summary node first at the top level: the hit count, or "Search String Not Found".
  void End(const SearchOutcome& outcome) override;

  // Add, handing back the hit's node.
  Node& AddNode(const Hit& hit);
  // The component node of the hit added last; nullptr before the first.
  const Node* ComponentNode() const { return componentNode_; }

 private:
  // The nodes above a hit of a component that has no node yet.
  void MakeComponentNode(const HitComponent& component);
  Node& AddProjectNode(host::VBProject& project, const std::string& text, const std::string& name);
  Node& ParentOf(const Hit& hit);

  ResultTree& tree_;
  bool groupByProcedure_;
  std::int32_t hits_ = 0;
  Node* firstProject_ = nullptr;  // the first node made, before which the summary goes
  host::VBProject* project_ = nullptr;
  Node* projectNode_ = nullptr;
  std::array<Node*, kGroupNames.size()> groups_{};
  Node* componentNode_ = nullptr;  // of the component begun last, once it has a hit
  std::string componentKey_;
  // The procedure nodes of the component by name, so that each hit finds its node at once.
  std::unordered_map<std::string, Node*> procedures_;
  Node* procedureNode_ = nullptr;  // of the last hit in a procedure
  // The hits on one line share its text.
  SharedText lineText_;
  std::int32_t lineNumber_ = 0;
  bool lineKept_ = false;
  bool comment_ = false;
  // The same for the hits in a form description: the text shown for its property line.
  SharedText designerShared_;
  std::string designerText_;
  std::int32_t designerLine_ = 0;
  bool designerTextKept_ = false;
};

// The search of the tool window: SearchProjects into tree, grouped by procedure as the options
// say.
SearchOutcome SearchIntoTree(host::VBProjects& projects, const std::string& text,
                             const SearchOptions& options, ResultTree& tree,
                             const SearchLimits& limits = {});

}  // namespace tessaly::search
