/*
 * Implements an in-memory tree of projects, components and code modules behind the host
 * interfaces, with text search inside each module. A search enters at the module's Find, which
 * gets a prepared searcher through a cache shared by the modules of one model, narrows the text to
 * candidate lines where the searcher allows it, and then runs line by line. Each module keeps its
 * own searcher, candidate lines and last line between calls, and replacing the code must drop all
 * three. That per-module state has no lock, so one module must not be searched from two threads at
 * once, while different modules may be. Procedure spans are parsed only when first needed.
 */
#include "host/memory/model.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "base/error.h"
#include "code/procedures.h"
#include "code/utf8.h"

namespace tessaly::host::memory {

// ---- MemoryCodeModule ------------------------------------------------------------------------

std::shared_ptr<const LineSearcher> SharedSearchers::For(const std::string& target,
                                                         FindOptions options) {
  {
    // The pointer is copied while the lock is held, so a thread that replaces last_ afterwards
    // cannot destroy the searcher this caller received.
    const std::shared_lock lock(mutex_);
    if (IsFor(target, options)) {
      return last_;
    }
  }
  const std::lock_guard lock(mutex_);
  // Checked again because another thread may have made the same searcher between the release of
  // the shared lock and this one. If the constructor throws, last_ keeps its former value.
  if (!IsFor(target, options)) {
    last_ = std::make_shared<const LineSearcher>(target, options);
  }
  return last_;
}

// Call it with mutex_ held, shared or alone. Only the latest target is remembered, so alternating
// between two targets prepares a searcher each time.
bool SharedSearchers::IsFor(const std::string& target, FindOptions options) const {
  return last_ && last_->Target() == target && last_->Options() == options;
}

MemoryCodeModule::MemoryCodeModule(std::shared_ptr<SharedSearchers> searchers,
                                   std::shared_ptr<CodePaneSource> panes, ModuleText code,
                                   std::optional<std::vector<ProcedureSpan>> procedures)
    : text_(std::move(code)), searchers_(std::move(searchers)), panes_(std::move(panes)) {
  if (!procedures) {
    proceduresFromCode_ = true;  // most searches never ask: computed on the first ProcOfLine
  } else {
    SetProcedures(std::move(*procedures));
  }
}

// Parsing happens at most once per text, since SetProcedures clears the flag. The returned
// reference shows the new spans after SetProcedures, and SetCode empties it until the next call
// here.
const std::vector<ProcedureSpan>& MemoryCodeModule::Procedures() {
  if (proceduresFromCode_) {
    SetProcedures(code::ParseProcedures(text_));
  }
  return procedures_;
}

// Clearing the flag lets given spans stand in for parsed ones. The sort is what the binary search
// in ProcOfLine relies on.
void MemoryCodeModule::SetProcedures(std::vector<ProcedureSpan> procedures) {
  proceduresFromCode_ = false;
  procedures_ = std::move(procedures);
  std::sort(
      procedures_.begin(), procedures_.end(),
      [](const ProcedureSpan& a, const ProcedureSpan& b) { return a.firstLine < b.firstLine; });
}

// The link upwards is weak because the component owns the module; a strong one would keep both
// alive forever. It fails before the module is added to a collection and after its component is
// gone.
std::shared_ptr<VBComponent> MemoryCodeModule::Parent() {
  auto parent = parent_.lock();
  if (!parent) {
    throw base::Error(base::ErrorCode::kObjectRequired);
  }
  return parent;
}

std::int32_t MemoryCodeModule::CountOfLines() {
  return text_.CountOfLines();
}

void MemoryCodeModule::SetCode(ModuleText code) {
  text_ = std::move(code);
  procedures_.clear();
  proceduresFromCode_ = true;
  // SearcherFor compares only target and options, not the text. Without this reset, a repeated
  // search would reuse candidate line numbers of the old code.
  searcher_.reset();
  candidates_.reset();
  lastLine_ = 0;
  // This view points into the replaced text and must not outlive it.
  lastText_ = {};
}

std::string MemoryCodeModule::Lines(std::int32_t start, std::int32_t count) {
  return text_.Lines(start, count);
}

std::string_view MemoryCodeModule::Line(std::int32_t line, std::string& /*buffer*/) {
  if (line < 1 || line > text_.CountOfLines()) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  return text_.Line(line);
}

std::string MemoryCodeModule::ProcOfLine(std::int32_t line, ProcKind& kind) {
  if (line < 1 || line > text_.CountOfLines()) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  // The last span that starts at or before the line; it holds the line when it reaches it.
  const std::vector<ProcedureSpan>& procedures = Procedures();
  const auto after = std::upper_bound(
      procedures.begin(), procedures.end(), line,
      [](std::int32_t l, const ProcedureSpan& span) { return l < span.firstLine; });
  if (after == procedures.begin()) {
    return "";
  }
  const ProcedureSpan& span = *std::prev(after);
  if (line > span.lastLine) {
    return "";
  }
  kind = span.kind;
  return span.name;
}

const LineSearcher& MemoryCodeModule::SearcherFor(const std::string& target, FindOptions options) {
  // A search calls Find again after every match with the same target: prepare it once.
  if (!searcher_ || searcher_->Target() != target || !(searcher_->Options() == options)) {
    // Cleared before For, which may throw. The old searcher then remains without candidates, and a
    // later Find with it looks at every line: slower, but with the same result.
    candidates_.reset();
    // The module holds its own reference, so the searcher survives when another module asks for a
    // different target.
    searcher_ = searchers_->For(target, options);
    if (const code::RunFinder* run = searcher_->RequiredRunFinder()) {
      candidates_ = text_.LinesContaining(*run);
    } else if (const auto required = searcher_->RequiredBytes()) {
      candidates_ = required->followedBy
                        ? text_.LinesWithPair(required->bytes, *required->followedBy)
                        : text_.LinesWithAnyOf(required->bytes);
    }
  }
  return *searcher_;
}

bool MemoryCodeModule::Find(const std::string& target, FindRange& range, bool wholeWord,
                            bool matchCase, bool patternSearch) {
  // Comes before the other checks, so a target that the options cannot search throws even when the
  // module has no lines.
  const LineSearcher& searcher =
      SearcherFor(target, FindOptions{wholeWord, matchCase, patternSearch});
  if (candidates_ && candidates_->empty()) {
    return false;  // no line holds the required run; the lines need not even be split
  }
  if (target.empty()) {
    return false;
  }
  // The range's last line. A range to the end of the module among the candidate lines needs
  // no count of its lines: they are all in it.
  std::int32_t lastLine = std::numeric_limits<std::int32_t>::max();
  // An end column needs the count even without an end line, because it applies to the last line
  // alone.
  if (!candidates_ || range.endLine >= 0 || range.endColumn >= 0) {
    const std::int32_t count = text_.CountOfLines();
    if (count == 0) {
      return false;
    }
    lastLine = (range.endLine < 0 || range.endLine > count) ? count : range.endLine;
  }
  const std::int32_t firstLine = std::max(range.startLine, 1);
  // Line n searched from the range's start column on and up to its end column.
  const auto searchLine = [&](std::int32_t n) -> bool {
    // A search calls Find again on the line of its last match: that line is looked up once.
    if (n != lastLine_) {
      lastLine_ = n;
      lastText_ = text_.Line(n);
      lastAscii_ = code::IsAscii(lastText_);
    }
    const std::string_view line = lastText_;
    const bool ascii = lastAscii_;
    const auto toByte = [&](std::int32_t chars) -> std::size_t {
      const auto c = static_cast<std::size_t>(std::max(chars, 0));
      // In an ASCII line characters and bytes coincide, which saves decoding. In "äbc" two
      // characters take three bytes, so the offset must be counted.
      return ascii ? std::min(c, line.size()) : code::ByteOffsetOfChar(line, c);
    };
    const auto toColumn = [&](std::size_t byte) -> std::int32_t {
      return static_cast<std::int32_t>(ascii ? byte : code::CharCount(line, byte)) + 1;
    };
    std::size_t from = 0;
    if (n == range.startLine && range.startColumn > 1) {
      const std::size_t length = ascii ? line.size() : code::CharCount(line, line.size());
      // A start column right after the last character is still allowed: in a line of 5 characters,
      // column 6 gives offset 5, while column 7 ends the search of this line.
      if (static_cast<std::size_t>(range.startColumn - 1) > length) {
        return false;  // the start column lies beyond the end of the line
      }
      from = toByte(range.startColumn - 1);
    }
    // The end column is inclusive: a match whose last character is in it is found.
    std::size_t limit = line.size();
    if (n == lastLine && range.endColumn >= 0) {
      limit = toByte(range.endColumn);
    }
    const auto match = searcher.Search(line, from, limit, ascii, scratch_);
    if (!match) {
      return false;
    }
    // Written only on a match, so a failed Find leaves the caller's range as it was. The resulting
    // end column is one past the match: bytes 4 to 7 of an ASCII line become columns 5 and 8.
    range = FindRange{n, toColumn(match->begin), n, toColumn(match->end)};
    return true;
  };
  if (candidates_) {
    // Only the lines that hold the searcher's required run can match.
    for (auto n = std::lower_bound(candidates_->begin(), candidates_->end(), firstLine);
         n != candidates_->end() && *n <= lastLine; ++n) {
      if (searchLine(*n)) {
        return true;
      }
    }
    return false;
  }
  // Without candidates lastLine was limited to the line count above, so this loop never runs to
  // the placeholder maximum.
  for (std::int32_t n = firstLine; n <= lastLine; ++n) {
    if (searchLine(n)) {
      return true;
    }
  }
  return false;
}

std::shared_ptr<CodePane> MemoryCodeModule::CodePane() {
  if (!hasPane_ || !panes_) {
    throw base::Error(std::string(kNoCodeWindow));
  }
  // The pane is kept for later calls and also survives SetCode.
  if (!pane_) {
    pane_ = panes_->MakePane(*this);
  }
  return pane_;
}

// ---- MemoryComponent, MemoryComponents -------------------------------------------------------

MemoryComponent::MemoryComponent(std::string name, std::int32_t type,
                                 std::shared_ptr<MemoryCodeModule> module)
    : name_(std::move(name)), type_(type), module_(std::move(module)) {}

std::string MemoryComponent::Name() {
  return name_;
}

std::int32_t MemoryComponent::Type() {
  return type_;
}

std::shared_ptr<CodeModule> MemoryComponent::CodeModule() {
  return module_;
}

std::shared_ptr<MemoryComponent> MemoryComponents::Find(const std::string& name) const {
  return FindNamed(components_, name, &MemoryComponent::StoredName);
}

std::shared_ptr<VBComponent> MemoryComponents::Item(const std::string& name) {
  auto component = Find(name);
  if (!component) {
    throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
  }
  return component;
}

// The result is a separate list, so the collection may change while a caller walks it.
std::vector<std::shared_ptr<VBComponent>> MemoryComponents::Enumerate() {
  return {components_.begin(), components_.end()};
}

void MemoryComponents::Add(std::shared_ptr<MemoryComponent> component) {
  // The parent is set before the pointer is moved into the list. A component without code has no
  // module to link.
  if (component->Module()) {
    component->Module()->SetParent(component);
  }
  components_.push_back(std::move(component));
}

// Removes every component of that name, whereas Find returns just the first.
bool MemoryComponents::Remove(const std::string& name) {
  return std::erase_if(components_, [&](const auto& c) { return c->StoredName() == name; }) > 0;
}

// ---- MemoryProject, MemoryProjects -----------------------------------------------------------

MemoryProject::MemoryProject(std::string name, std::int32_t type)
    : name_(std::move(name)), type_(type), components_(std::make_shared<MemoryComponents>()) {}

std::string MemoryProject::Name() {
  return name_;
}

std::int32_t MemoryProject::Type() {
  return type_;
}

// Only this interface route checks the lock; Components() does not, so a locked project can still
// be filled.
std::shared_ptr<VBComponents> MemoryProject::VBComponents() {
  if (protection_ == kProtectionLocked) {
    throw base::Error(base::ErrorCode::kProjectProtected);
  }
  return components_;
}

std::int32_t MemoryProject::Protection() {
  return protection_;
}

std::shared_ptr<MemoryProject> MemoryProjects::Find(const std::string& name) const {
  return FindNamed(projects_, name, &MemoryProject::StoredName);
}

std::shared_ptr<VBProject> MemoryProjects::Item(const std::string& name) {
  auto project = Find(name);
  if (!project) {
    throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
  }
  return project;
}

std::vector<std::shared_ptr<VBProject>> MemoryProjects::Enumerate() {
  return {projects_.begin(), projects_.end()};
}

void MemoryProjects::Add(const std::shared_ptr<MemoryProject>& project) {
  // Stored before the notification, so handlers already find the project in the collection.
  projects_.push_back(project);
  itemAdded_.Raise(project);
}

void MemoryProjects::Remove(const std::string& name) {
  const auto it = std::find_if(projects_.begin(), projects_.end(),
                               [&](const auto& p) { return p->StoredName() == name; });
  if (it == projects_.end()) {
    throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
  }
  // Keeps the project alive for the handlers, as the erased entry may have held the last
  // reference.
  std::shared_ptr<VBProject> removed = *it;
  projects_.erase(it);
  itemRemoved_.Raise(removed);
}

void MemoryProjects::Rename(const std::string& oldName, const std::string& newName) {
  auto project = Find(oldName);
  if (!project) {
    throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
  }
  project->SetName(newName);
  // Handlers receive the project already under its new name, so the old one has to be passed
  // along.
  itemRenamed_.Raise(project, oldName);
}

// ---- ProjectsModel ---------------------------------------------------------------------------

ProjectsModel::ProjectsModel() : projects_(std::make_shared<MemoryProjects>()) {}

std::shared_ptr<MemoryCodeModule> ProjectsModel::MakeModule(
    ModuleText code, std::optional<std::vector<ProcedureSpan>> procedures) {
  return std::make_shared<MemoryCodeModule>(searchers_, panes_, std::move(code),
                                            std::move(procedures));
}

std::shared_ptr<MemoryComponent> AddComponent(
    ProjectsModel& model, MemoryProject& project, std::string name, std::int32_t type,
    std::optional<ModuleText> code, std::optional<std::vector<ProcedureSpan>> procedures) {
  auto component =
      MakeComponent(model, std::move(name), type, std::move(code), std::move(procedures));
  AddComponent(project, component);
  return component;
}

std::shared_ptr<MemoryComponent> MakeComponent(
    ProjectsModel& model, std::string name, std::int32_t type, std::optional<ModuleText> code,
    std::optional<std::vector<ProcedureSpan>> procedures) {
  std::shared_ptr<MemoryCodeModule> module;
  // Without code, any procedures passed in are ignored and the component's module stays null.
  if (code) {
    module = model.MakeModule(std::move(*code), std::move(procedures));
  }
  return std::make_shared<MemoryComponent>(std::move(name), type, module);
}

void AddComponent(MemoryProject& project, std::shared_ptr<MemoryComponent> component) {
  project.Components()->Add(std::move(component));
}

}  // namespace tessaly::host::memory
