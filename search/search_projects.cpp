#include "search/search_projects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/error.h"
#include "search/keys.h"
#include "search/tables.h"
#include "search/text_store.h"

namespace tessaly::search {

namespace {

constexpr const char* kNothingFound = "Search String Not Found";
constexpr const char* kHitsFound = " hits found.";
constexpr char kCommentMark = '\'';
constexpr const char* kLockedNote = ": locked, not searched";

// The line with its leading space characters removed; tabs and everything else stay.
std::string_view WithoutLeadingSpaces(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  return line;
}

// The matches of one code module in order, with what the hit node of each shows.
class ModuleMatches {
 public:
  virtual ~ModuleMatches() = default;
  // The next match into range; false after the last. The first call looks from the start.
  virtual bool Next(host::FindRange& range) = 0;
  // Of the match Next gave last, each valid until the next call: the procedure that holds it
  // (empty outside every procedure), and its line.
  virtual std::string_view Procedure() = 0;
  virtual std::string_view Line() = 0;
};

// The matches as the module's Find gives them, one call at a time, in the IDE's order of calls.
class LiveMatches : public ModuleMatches {
 public:
  LiveMatches(host::CodeModule& module, const std::string& text, const code::FindOptions& find)
      : module_(module), text_(text), find_(find) {}

  bool Next(host::FindRange& range) override {
    range = started_ ? host::FindRange{range_.startLine, range_.startColumn + 1, -1, -1}
                     : host::FindRange{1, 1, -1, -1};
    started_ = true;
    const bool found =
        module_.Find(text_, range, find_.wholeWord, find_.matchCase, find_.patternSearch);
    range_ = range;
    return found;
  }
  std::string_view Procedure() override {
    host::ProcKind kind = host::ProcKind::Proc;
    procedure_ = module_.ProcOfLine(range_.startLine, kind);
    return procedure_;
  }
  std::string_view Line() override { return module_.Line(range_.startLine, line_); }

 private:
  host::CodeModule& module_;
  const std::string& text_;
  const code::FindOptions& find_;
  bool started_ = false;
  host::FindRange range_;
  std::string procedure_;
  std::string line_;
};

// The matches of a module found beforehand, on another thread, as a few bytes each: the
// distances of its positions from the match before, and the name of its procedure where that
// changes. Their lines are read again from the module when the tree takes them, which costs
// no copy.
class FoundRecords {
 public:
  // procedure: the name of the match's procedure when it differs from the match before's.
  void Add(const host::FindRange& range, std::optional<std::string_view> procedure) {
    unsigned char record[kVarintRoom + kRangeRoom];
    unsigned char* at = WriteRange(WriteVarint(record, procedure ? 1 : 0), range, last_);
    bytes_.append(reinterpret_cast<const char*>(record), static_cast<std::size_t>(at - record));
    if (procedure) {
      at = WriteVarint(record, procedure->size());
      bytes_.append(reinterpret_cast<const char*>(record), static_cast<std::size_t>(at - record));
      bytes_ += *procedure;
    }
    last_ = range;
  }
  // Gives back the room that the records do not need.
  void Close() { bytes_.shrink_to_fit(); }

  // Reads the records in order: the next into range and procedure (kept when it did not
  // change); false after the last.
  class Reader {
   public:
    explicit Reader(const std::string& bytes)
        : at_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(at_ + bytes.size()) {}
    bool Next(host::FindRange& range, std::string_view& procedure) {
      if (at_ == end_) {
        return false;
      }
      const bool procedureChanged = ReadVarint(at_) != 0;
      range = ReadRange(at_, last_);
      if (procedureChanged) {
        const auto size = static_cast<std::size_t>(ReadVarint(at_));
        procedure = std::string_view(reinterpret_cast<const char*>(at_), size);
        at_ += size;
      }
      last_ = range;
      return true;
    }

   private:
    const unsigned char* at_;
    const unsigned char* end_;
    host::FindRange last_{0, 0, 0, 0};
  };
  Reader Read() const { return Reader(bytes_); }

 private:
  std::string bytes_;
  host::FindRange last_{0, 0, 0, 0};
};

struct FoundModule {
  host::CodeModule* module = nullptr;
  FoundRecords matches;
  // False when the finding stopped early (at the shared budget of hits, or at an error): the
  // module is then searched again as the tree is filled.
  bool complete = false;
};

class FoundMatches : public ModuleMatches {
 public:
  explicit FoundMatches(FoundModule& found) : found_(found), reader_(found.matches.Read()) {}
  ~FoundMatches() override { found_.matches = {}; }  // done with: its memory goes back at once
  FoundMatches(const FoundMatches&) = delete;
  FoundMatches& operator=(const FoundMatches&) = delete;

  bool Next(host::FindRange& range) override {
    if (!reader_.Next(range, procedure_)) {
      return false;
    }
    line_ = range.startLine;
    return true;
  }
  std::string_view Procedure() override { return procedure_; }
  std::string_view Line() override {
    // The finding read the line already, so this succeeds as it did there.
    return found_.module->Line(line_, buffer_);
  }

 private:
  FoundModule& found_;
  FoundRecords::Reader reader_;
  std::string_view procedure_;
  std::int32_t line_ = 0;
  std::string buffer_;
};

// The code modules that the walk searches, in its order: those of the searched component types.
std::vector<std::shared_ptr<host::CodeModule>> SearchedModules(
    const std::vector<std::pair<std::shared_ptr<host::VBProject>, std::string>>& projects) {
  std::vector<std::shared_ptr<host::CodeModule>> modules;
  for (const auto& entry : projects) {
    if (entry.first->Protection() == host::kProtectionLocked) {
      continue;
    }
    for (const auto& component : entry.first->VBComponents()->Enumerate()) {
      if (!LookUpComponentType(component->Type())) {
        continue;
      }
      if (auto module = component->CodeModule()) {
        modules.push_back(std::move(module));
      }
    }
  }
  return modules;
}

// The matches of the walk's modules, found on the runner's workers while the tree is filled,
// each module on its own, up to one more than the hit limit in all: the walk never takes more.
// Ending it starts no more finding and waits for what has begun.
class FoundAhead {
 public:
  FoundAhead(std::vector<std::shared_ptr<host::CodeModule>> modules, const std::string& text,
             const SearchOptions& options, const SearchLimits& limits)
      : modules_(std::move(modules)),
        found_(modules_.size()),
        text_(text),
        options_(options),
        budget_(static_cast<std::int64_t>(limits.hitLimit) + 1),
        batch_(limits.tasks->Start(modules_.size(),
                                   [this](std::size_t i, std::size_t /*worker*/) { Find(i); })) {}
  FoundAhead(const FoundAhead&) = delete;
  FoundAhead& operator=(const FoundAhead&) = delete;
  ~FoundAhead() { batch_.reset(); }

  // The matches of the walk's next module, once found; nullptr when they were not found whole
  // or the module is not the one expected, and the walk searches it itself.
  FoundModule* Next(const host::CodeModule& module) {
    if (next_ == found_.size()) {
      return nullptr;
    }
    const std::size_t i = next_++;
    batch_->Wait(i);
    FoundModule& found = found_[i];
    return found.module == &module && found.complete ? &found : nullptr;
  }

 private:
  void Find(std::size_t i) {
    FoundModule& result = found_[i];
    result.module = modules_[i].get();
    if (budget_.load(std::memory_order_relaxed) <= 0) {
      return;  // the walk stops before this module: nothing of it is looked at
    }
    try {
      LiveMatches live(*modules_[i], text_, options_.find);
      std::int32_t lineNumber = 0;
      std::string procedure;
      bool inProcedure = false;
      host::FindRange range;
      while (live.Next(range)) {
        if (budget_.fetch_sub(1, std::memory_order_relaxed) <= 0) {
          return;
        }
        // Read here as the walk would, so that a line the module cannot give leaves the module
        // to the walk, which then meets the error in its place.
        if (range.startLine != lineNumber) {
          live.Line();
          lineNumber = range.startLine;
        }
        std::optional<std::string_view> changed;
        if (options_.showProcedures) {
          const std::string_view name = live.Procedure();
          if (!inProcedure || name != procedure) {
            procedure = name;
            inProcedure = true;
            changed = procedure;
          }
        }
        result.matches.Add(range, changed);
      }
      result.matches.Close();
      result.complete = true;
    } catch (...) {
      // Left incomplete: the walk searches the module again and meets the error in its place.
      result.matches = {};
    }
  }

  std::vector<std::shared_ptr<host::CodeModule>> modules_;
  std::vector<FoundModule> found_;
  const std::string& text_;
  const SearchOptions& options_;
  std::atomic<std::int64_t> budget_;
  std::size_t next_ = 0;
  std::unique_ptr<host::TaskBatch> batch_;  // last: ends first
};

// The fill of the tree for one search: the state that lives while the projects are walked.
class TreeFill {
 public:
  TreeFill(ResultTree& tree, const SearchOptions& options, std::int32_t hitLimit)
      : tree_(tree), options_(options), hitLimit_(std::max(hitLimit, 1)) {}

  // The matches found ahead, one for each module that the walk searches, in its order.
  void UseFound(std::unique_ptr<FoundAhead> ahead) { ahead_ = std::move(ahead); }

  void SearchProject(host::VBProject& project, const std::string& projectName,
                     const std::string& text) {
    projectNode_ = nullptr;
    groupMade_.fill(false);
    for (const auto& component : project.VBComponents()->Enumerate()) {
      if (limitReached_) {
        return;
      }
      SearchComponent(project, projectName, *component, text);
    }
  }

  bool LimitReached() const { return limitReached_; }

  // A locked project, whose code cannot be read: its node says that it was not searched.
  void AddLockedProject(host::VBProject& project, const std::string& projectName) {
    const std::optional<std::string_view> image = LookUpProjectImage(project.Type());
    tree_.Add(ProjectKey(projectName), projectName + kLockedNote,
              image ? std::string(*image) : std::string());
    lockedShown_ = true;
  }

  SearchOutcome AddSummary() {
    if (nothingFound_ && !lockedShown_) {
      tree_.Add(std::nullopt, kNothingFound, std::string(kImageInfo));
    } else if (nothingFound_) {
      tree_.Add(NodeIndex{1}, Relationship::First, std::nullopt, kNothingFound,
                std::string(kImageInfo));
    } else {
      tree_.Add(NodeIndex{1}, Relationship::First, std::nullopt,
                limitReached_ ? LimitSummary(hitCount_) : std::to_string(hitCount_) + kHitsFound,
                std::string(kImageInfo));
    }
    return SearchOutcome{hitCount_, limitReached_};
  }

 private:
  // The matches of the next module of the walk: found ahead when they were found whole.
  std::unique_ptr<ModuleMatches> MatchesOf(host::CodeModule& module, const std::string& text) {
    if (ahead_) {
      if (FoundModule* found = ahead_->Next(module)) {
        return std::make_unique<FoundMatches>(*found);
      }
    }
    return std::make_unique<LiveMatches>(module, text, options_.find);
  }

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
    const std::unique_ptr<ModuleMatches> matches = MatchesOf(*module, text);
    host::FindRange range;
    bool found = matches->Next(range);
    if (!found) {
      return;
    }
    if (hitCount_ == hitLimit_) {
      // The hit after the last one kept: no nodes are made for it.
      limitReached_ = true;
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
      group.SetTag(kTagGroup);
      groupMade_[static_cast<std::size_t>(type->groupIndex)] = true;
    }
    const std::string componentName = module->Parent()->Name();
    const std::string componentKey = ComponentKey(projectName, componentName);
    Node& componentNode = tree_.Add(groupKey, Relationship::Child, componentKey, componentName,
                                    std::string(type->image));
    // The procedure nodes of this component by name, so that each hit finds its node at once.
    std::unordered_map<std::string, Node*> procedures;
    Node* procedureNode = nullptr;  // of the last hit in a procedure
    // The hits on one line share its text.
    SharedText lineText;
    std::int32_t lineNumber = 0;
    bool lineKept = false;
    bool comment = false;

    while (found) {
      if (hitCount_ == hitLimit_) {
        limitReached_ = true;
        return;
      }
      Node* parent = &componentNode;
      if (options_.showProcedures) {
        const std::string_view procedure = matches->Procedure();
        if (!procedure.empty()) {
          if (procedureNode == nullptr || procedureNode->Text() != procedure) {
            Node*& node = procedures[std::string(procedure)];
            if (node == nullptr) {
              node = &tree_.Add(componentNode, Relationship::Child,
                                ProcedureKey(componentKey, procedure), procedure, kImageProcedure);
              node->SetTag(kTagProcedure);
            }
            procedureNode = node;
          }
          parent = procedureNode;
        }
      }
      ++hitCount_;
      if (!lineKept || range.startLine != lineNumber) {
        // The tree keeps the whole line and shows it without the leading spaces.
        const std::string_view line = matches->Line();
        const std::string_view shown = WithoutLeadingSpaces(line);
        comment = !shown.empty() && shown.front() == kCommentMark;
        lineText = tree_.KeepText(line);
        lineNumber = range.startLine;
        lineKept = true;
      }
      tree_.AddHit(*parent, componentNode, range, lineText,
                   HitLook{kImageCode, kTagCode,
                           comment ? std::optional<Color>(kCommentColor) : std::nullopt});
      found = matches->Next(range);
    }
  }

  ResultTree& tree_;
  SearchOptions options_;
  std::int32_t hitLimit_;
  std::int32_t hitCount_ = 0;
  bool nothingFound_ = true;
  bool limitReached_ = false;
  bool lockedShown_ = false;
  Node* projectNode_ = nullptr;
  std::array<bool, kGroupNames.size()> groupMade_{};
  std::unique_ptr<FoundAhead> ahead_;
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
      throw base::Error("Two loaded projects are named \"" + name +
                        "\"; give one of them another name and search again.");
    }
    projects.emplace_back(std::move(project), std::move(name));
  }
  return projects;
}

}  // namespace

std::string LimitSummary(std::int32_t hits) {
  const std::string count = std::to_string(hits);
  return count + kHitsFound + " The search stopped at its limit of " + count +
         " hits; there are more.";
}

code::FindOptions SearchedFindOptions(code::FindOptions find) {
  find.matchCase = find.matchCase && !find.patternSearch;
  return find;
}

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
                                 const std::shared_ptr<host::VBE>& vbe,
                                 const SearchLimits& limits) {
  if (!Started()) {
    return {};
  }
  SearchOptions effective = options;
  effective.find = SearchedFindOptions(options.find);
  if (!vbe) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }
  TreeFill fill(tree_, effective, limits.hitLimit);
  const auto projects = NamedProjects(*vbe);
  if (limits.tasks != nullptr && limits.tasks->Workers() > 1) {
    fill.UseFound(
        std::make_unique<FoundAhead>(SearchedModules(projects), text_, effective, limits));
  }
  for (const auto& [project, name] : projects) {
    if (fill.LimitReached()) {
      break;
    }
    if (project->Protection() == host::kProtectionLocked) {
      fill.AddLockedProject(*project, name);
      continue;
    }
    fill.SearchProject(*project, name, text_);
  }
  return fill.AddSummary();
}

}  // namespace tessaly::search
