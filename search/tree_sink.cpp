#include "search/tree_sink.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::search {

namespace {

constexpr char kCommentMark = '\'';
constexpr std::string_view kLockedNote = ": locked, not searched";

}  // namespace

TreeSink::TreeSink(ResultTree& tree, bool groupByProcedure)
    : tree_(tree), groupByProcedure_(groupByProcedure) {}

void TreeSink::BeginComponent(const HitComponent& /*component*/) {
  componentNode_ = nullptr;
}

Node& TreeSink::AddNode(const Hit& hit) {
  if (componentNode_ == nullptr) {
    MakeComponentNode(hit.component);
  }
  Node& parent = ParentOf(hit);
  ++hits_;
  if (hit.kind == HitKind::Designer) {
    // The hits on one property line share its text too.
    const std::string_view shown = hit.Line();
    if (!designerTextKept_ || hit.range.startLine != designerLine_ || shown != designerText_) {
      designerShared_ = tree_.KeepText(shown);
      designerText_ = shown;
      designerLine_ = hit.range.startLine;
      designerTextKept_ = true;
    }
    Node& node = tree_.Add(parent, Relationship::Child, DesignerHitKey(componentKey_, hit.range),
                           designerShared_, kImageCode);
    node.SetTag(kTagDesigner);
    return node;
  }
  if (!lineKept_ || hit.range.startLine != lineNumber_) {
    // The tree keeps the whole line and shows it without the leading spaces.
    const std::string_view line = hit.Line();
    const std::string_view shown = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    comment_ = !shown.empty() && shown.front() == kCommentMark;
    lineText_ = tree_.KeepText(line);
    lineNumber_ = hit.range.startLine;
    lineKept_ = true;
  }
  return tree_.AddHit(
      parent, *componentNode_, hit.range, lineText_,
      HitLook{kImageCode, kTagCode, comment_ ? std::optional<Color>(kCommentColor) : std::nullopt});
}

void TreeSink::MakeComponentNode(const HitComponent& component) {
  const std::string& projectName = component.ProjectName();
  if (&component.Project() != project_) {
    project_ = &component.Project();
    projectNode_ = &AddProjectNode(*project_, projectName, projectName);
    groups_.fill(nullptr);
  }
  const auto groupIndex = static_cast<std::size_t>(component.Type().groupIndex);
  Node*& group = groups_[groupIndex];
  if (group == nullptr) {
    group = &tree_.Add(*projectNode_, Relationship::Child,
                       GroupKey(projectName, component.Type().groupIndex),
                       std::string(kGroupNames[groupIndex]), std::string(kImageClose));
    group->SetTag(kTagGroup);
  }
  const std::string& name = component.Name();
  componentKey_ = ComponentKey(projectName, name);
  componentNode_ =
      &tree_.Add(*group, Relationship::Child, componentKey_, name, component.Type().image);
  procedures_.clear();
  procedureNode_ = nullptr;
  lineKept_ = false;
  designerTextKept_ = false;
}

Node& TreeSink::AddProjectNode(host::VBProject& project, const std::string& text,
                               const std::string& name) {
  // A type outside the table shows no picture; none is borrowed from an earlier project.
  const std::optional<std::string_view> image = LookUpProjectImage(project.Type());
  Node& node = tree_.Add(ProjectKey(name), text, image ? std::string(*image) : std::string());
  if (firstProject_ == nullptr) {
    firstProject_ = &node;
  }
  return node;
}

void TreeSink::LockedProject(host::VBProject& project, const std::string& name) {
  AddProjectNode(project, name + std::string(kLockedNote), name);
}

Node& TreeSink::ParentOf(const Hit& hit) {
  if (!groupByProcedure_) {
    return *componentNode_;
  }
  const std::string_view procedure = hit.Procedure();
  if (procedure.empty()) {
    return *componentNode_;
  }
  if (procedureNode_ == nullptr || procedureNode_->Text() != procedure) {
    Node*& node = procedures_[std::string(procedure)];
    if (node == nullptr) {
      node = &tree_.Add(*componentNode_, Relationship::Child,
                        ProcedureKey(componentKey_, procedure), procedure, kImageProcedure);
      node->SetTag(kTagProcedure);
    }
    procedureNode_ = node;
  }
  return *procedureNode_;
}

void TreeSink::End(const SearchOutcome& outcome) {
  const std::string summary = SummaryOf(SearchOutcome{hits_, outcome.limitReached});
  if (firstProject_ == nullptr) {
    tree_.Add(std::nullopt, summary, kImageInfo);
  } else {
    tree_.Add(*firstProject_, Relationship::First, std::nullopt, summary, kImageInfo);
  }
}

SearchOutcome SearchIntoTree(host::VBProjects& projects, const std::string& text,
                             const SearchOptions& options, ResultTree& tree,
                             const SearchLimits& limits) {
  TreeSink sink(tree, options.showProcedures);
  return SearchProjects(projects, text, options.find, sink, limits);
}

}  // namespace tessaly::search
