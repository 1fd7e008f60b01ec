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
#include "search/tables.h"
#include "search/text_store.h"

namespace tessaly::search {

namespace {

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
             const code::FindOptions& find, bool procedures, const SearchLimits& limits)
      : modules_(std::move(modules)),
        found_(modules_.size()),
        text_(text),
        find_(find),
        procedures_(procedures),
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
      LiveMatches live(*modules_[i], text_, find_);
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
        if (procedures_) {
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
  const code::FindOptions& find_;
  bool procedures_;
  std::atomic<std::int64_t> budget_;
  std::size_t next_ = 0;
  std::unique_ptr<host::TaskBatch> batch_;  // last: ends first
};

// The walk of one search over the projects: the state that lives while they are walked. It
// hands each hit to the sink, up to the limit.
class Walk {
 public:
  Walk(HitSink& sink, const std::string& text, const code::FindOptions& find, bool procedures,
       std::int32_t hitLimit)
      : sink_(sink), text_(text), find_(find), procedures_(procedures), hitLimit_(hitLimit) {}

  // The matches found ahead, one for each module that the walk searches, in its order.
  void UseFound(std::unique_ptr<FoundAhead> ahead) { ahead_ = std::move(ahead); }

  void SearchProject(host::VBProject& project, const std::string& projectName) {
    for (const auto& component : project.VBComponents()->Enumerate()) {
      if (limitReached_) {
        return;
      }
      SearchComponent(project, projectName, *component);
    }
  }

  bool LimitReached() const { return limitReached_; }
  SearchOutcome Outcome() const { return SearchOutcome{hitCount_, limitReached_}; }

 private:
  // The matches of the next module of the walk: found ahead when they were found whole.
  std::unique_ptr<ModuleMatches> MatchesOf(host::CodeModule& module) {
    if (ahead_) {
      if (FoundModule* found = ahead_->Next(module)) {
        return std::make_unique<FoundMatches>(*found);
      }
    }
    return std::make_unique<LiveMatches>(module, text_, find_);
  }

  void SearchComponent(host::VBProject& project, const std::string& projectName,
                       host::VBComponent& component) {
    const std::optional<ComponentTypeInfo> type = LookUpComponentType(component.Type());
    if (!type) {
      return;
    }
    const std::shared_ptr<host::CodeModule> module = component.CodeModule();
    if (!module) {
      return;
    }
    const HitComponent where(project, projectName, *type, *module);
    sink_.BeginComponent(where);
    const std::unique_ptr<ModuleMatches> matches = MatchesOf(*module);
    MatchText text(*matches, procedures_);
    host::FindRange range;
    while (matches->Next(range)) {
      if (hitCount_ == hitLimit_) {
        // The hit after the last one handed on.
        limitReached_ = true;
        return;
      }
      text.NextHit(range.startLine);
      ++hitCount_;
      sink_.Add(Hit{where, range, text, HitKind::Code});
    }
  }

  // What the match that the module's matches gave last shows, read once when asked: its
  // procedure once a hit, its line once a line.
  class MatchText : public HitText {
   public:
    MatchText(ModuleMatches& matches, bool procedures)
        : matches_(matches), procedures_(procedures) {}

    void NextHit(std::int32_t line) {
      procedureRead_ = false;
      if (!lineRead_ || line != lineNumber_) {
        lineRead_ = false;
        lineNumber_ = line;
      }
    }
    std::string_view Line() override {
      if (!lineRead_) {
        line_ = matches_.Line();
        lineRead_ = true;
      }
      return line_;
    }
    std::string_view Procedure() override {
      if (!procedures_) {
        return {};
      }
      if (!procedureRead_) {
        procedure_ = matches_.Procedure();
        procedureRead_ = true;
      }
      return procedure_;
    }

   private:
    ModuleMatches& matches_;
    bool procedures_;
    std::string_view line_;
    std::int32_t lineNumber_ = 0;
    bool lineRead_ = false;
    std::string_view procedure_;
    bool procedureRead_ = false;
  };

  HitSink& sink_;
  const std::string& text_;
  const code::FindOptions& find_;
  bool procedures_;
  std::int32_t hitLimit_;
  std::int32_t hitCount_ = 0;
  bool limitReached_ = false;
  std::unique_ptr<FoundAhead> ahead_;
};

// The loaded projects with their names; a name used twice is refused, since the project's nodes
// and hit keys could not tell the two apart.
std::vector<std::pair<std::shared_ptr<host::VBProject>, std::string>> NamedProjects(
    host::VBProjects& loaded) {
  std::vector<std::pair<std::shared_ptr<host::VBProject>, std::string>> projects;
  std::unordered_set<std::string> names;
  for (auto& project : loaded.Enumerate()) {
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
  return count + std::string(kHitsFound) + " The search stopped at its limit of " + count +
         " hits; there are more.";
}

std::string SummaryOf(const SearchOutcome& outcome) {
  if (outcome.hits == 0 && !outcome.limitReached) {
    return std::string(kNothingFound);
  }
  return outcome.limitReached ? LimitSummary(outcome.hits)
                              : std::to_string(outcome.hits) + std::string(kHitsFound);
}

code::FindOptions SearchedFindOptions(code::FindOptions find) {
  find.matchCase = find.matchCase && !find.patternSearch;
  return find;
}

SearchOutcome SearchProjects(host::VBProjects& projects, const std::string& text,
                             const code::FindOptions& find, HitSink& sink,
                             const SearchLimits& limits) {
  if (text.empty()) {
    return {};
  }
  const code::FindOptions searched = SearchedFindOptions(find);
  const bool procedures = sink.NeedsProcedures();
  const std::int32_t hitLimit = std::max(limits.hitLimit, 1);
  Walk walk(sink, text, searched, procedures, hitLimit);
  const auto named = NamedProjects(projects);
  if (limits.tasks != nullptr && limits.tasks->Workers() > 1) {
    walk.UseFound(std::make_unique<FoundAhead>(SearchedModules(named), text, searched, procedures,
                                               SearchLimits{hitLimit, limits.tasks}));
  }
  for (const auto& [project, name] : named) {
    if (walk.LimitReached()) {
      break;
    }
    if (project->Protection() == host::kProtectionLocked) {
      sink.LockedProject(*project, name);
      continue;
    }
    walk.SearchProject(*project, name);
  }
  const SearchOutcome outcome = walk.Outcome();
  sink.End(outcome);
  return outcome;
}

}  // namespace tessaly::search
