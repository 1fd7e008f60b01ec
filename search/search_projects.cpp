#include "search/search_projects.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/error.h"
#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::search {

namespace {

constexpr const char* kNothingFound = "Search String Not Found";
constexpr const char* kHitsFound = " hits found.";
constexpr char kCommentMark = '\'';

// The line with its leading space characters removed; tabs and everything else stay.
std::string WithoutLeadingSpaces(std::string line) {
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  return line;
}

// The fill of the tree for one search: the state that lives while the projects are walked.
class TreeFill {
 public:
  TreeFill(ResultTree& tree, const SearchOptions& options) : tree_(tree), options_(options) {}

  void SearchProject(host::VBProject& project, const std::string& projectName,
                     const std::string& text) {
    projectNode_ = nullptr;
    groupMade_.fill(false);
    for (const auto& component : project.VBComponents()->Enumerate()) {
      SearchComponent(project, projectName, *component, text);
    }
  }

  SearchOutcome AddSummary() {
    if (nothingFound_) {
      tree_.Add(std::nullopt, kNothingFound, std::string(kImageInfo));
    } else {
      tree_.Add(NodeIndex{1}, Relationship::First, std::nullopt,
                std::to_string(hitCount_) + kHitsFound, std::string(kImageInfo));
    }
    return SearchOutcome{hitCount_};
  }

 private:
  void SearchComponent(host::VBProject& project, const std::string& projectName,
                       host::VBComponent& component, const std::string& text) {
    const std::optional<ComponentTypeInfo> type = LookUpComponentType(component.Type());
    if (!type) {
      return;
    }
    const std::shared_ptr<host::CodeModule> module = component.CodeModule();
    if (!module) {
      return;
    }
    host::FindRange range;
    bool found = Find(*module, text, range);
    if (!found) {
      return;
    }

    nothingFound_ = false;
    if (projectNode_ == nullptr) {
      // A type outside the table shows no picture; none is borrowed from an earlier project.
      const std::optional<std::string_view> image = LookUpProjectImage(project.Type());
      projectNode_ = &tree_.Add(ProjectKey(projectName), projectName,
                                image ? std::string(*image) : std::string());
    }
    const std::string groupKey = GroupKey(projectName, type->groupIndex);
    if (!groupMade_[static_cast<std::size_t>(type->groupIndex)]) {
      Node& group = tree_.Add(ProjectKey(projectName), Relationship::Child, groupKey,
                              std::string(kGroupNames[static_cast<std::size_t>(type->groupIndex)]),
                              std::string(kImageClose));
      group.SetTag(std::string(kTagGroup));
      groupMade_[static_cast<std::size_t>(type->groupIndex)] = true;
    }
    const std::string componentName = module->Parent()->Name();
    const std::string componentKey = ComponentKey(projectName, componentName);
    Node& componentNode = tree_.Add(groupKey, Relationship::Child, componentKey, componentName,
                                    std::string(type->image));
    // The procedure nodes of this component by name, so that each hit finds its node at once.
    std::unordered_map<std::string, Node*> procedures;

    while (found) {
      Node* parent = &componentNode;
      if (options_.showProcedures) {
        host::ProcKind kind = host::ProcKind::Proc;
        const std::string procedure = module->ProcOfLine(range.startLine, kind);
        if (!procedure.empty()) {
          Node*& node = procedures[procedure];
          if (node == nullptr) {
            node = &tree_.Add(componentNode, Relationship::Child,
                              ProcedureKey(componentKey, procedure), procedure,
                              std::string(kImageProcedure));
            node->SetTag(std::string(kTagProcedure));
          }
          parent = node;
        }
      }
      ++hitCount_;
      std::string line = WithoutLeadingSpaces(module->Lines(range.startLine, 1));
      const bool comment = !line.empty() && line.front() == kCommentMark;
      Node& hitNode =
          tree_.Add(*parent, Relationship::Child, HitKey(projectName, componentName, range),
                    std::move(line), std::string(kImageCode));
      hitNode.SetTag(std::string(kTagCode));
      if (comment) {
        hitNode.SetForeColor(kCommentColor);
      }
      range = host::FindRange{range.startLine, range.startColumn + 1, -1, -1};
      found = Find(*module, text, range);
    }
  }

  // The module's next match at or after range's start, with the search's flags.
  bool Find(host::CodeModule& module, const std::string& text, host::FindRange& range) const {
    const code::FindOptions& find = options_.find;
    return module.Find(text, range, find.wholeWord, find.matchCase, find.patternSearch);
  }

  ResultTree& tree_;
  SearchOptions options_;
  std::int32_t hitCount_ = 0;
  bool nothingFound_ = true;
  Node* projectNode_ = nullptr;
  std::array<bool, kGroupNames.size()> groupMade_{};
};

// The loaded projects with their names; a name used twice is refused, since the project's nodes
// and hit keys could not tell the two apart.
std::vector<std::pair<std::shared_ptr<host::VBProject>, std::string>> NamedProjects(
    host::VBE& vbe) {
  std::vector<std::pair<std::shared_ptr<host::VBProject>, std::string>> projects;
  std::unordered_set<std::string> names;
  for (auto& project : vbe.VBProjects()->Enumerate()) {
    std::string name = project->Name();
    if (!names.insert(name).second) {
      throw host::HostError("Two loaded projects are named \"" + name +
                            "\"; give one of them another name and search again.");
    }
    projects.emplace_back(std::move(project), std::move(name));
  }
  return projects;
}

}  // namespace

ProjectSearch::ProjectSearch(std::string text, ResultTree& tree, host::Platform& platform)
    : text_(std::move(text)), tree_(tree) {
  tree_.Clear();
  if (text_.empty()) {
    platform.Beep();
    return;
  }
  busy_.emplace(platform);
}

ProjectSearch::~ProjectSearch() = default;

SearchOutcome ProjectSearch::Run(const SearchOptions& options,
                                 const std::shared_ptr<host::VBE>& vbe) {
  if (!Started()) {
    return {};
  }
  SearchOptions effective = options;
  // The IDE refuses match case together with pattern search; its own Find dialog greys Match
  // Case out while pattern matching is on. So pattern search ignores the Match Case option.
  effective.find.matchCase = options.find.matchCase && !options.find.patternSearch;
  if (!vbe) {
    throw host::HostError(host::kObjectNotSet);
  }
  TreeFill fill(tree_, effective);
  for (const auto& [project, name] : NamedProjects(*vbe)) {
    fill.SearchProject(*project, name, text_);
  }
  return fill.AddSummary();
}

}  // namespace tessaly::search
