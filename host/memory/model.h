#pragma once

// The projects held in memory: projects, components and code modules with their code, their
// procedures and the fast Find of code/. It answers the host:: interfaces that the search and
// the loader need with the IDE's own semantics and fails where the IDE fails. The loader fills
// it from VB6 files and Office documents; the command-line finder searches it; the IDE
// emulation (ide.h) adds windows, panes, command bars, events and add-ins on top of it.

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_mutex.h"
#include "code/line_search.h"
#include "code/module_text.h"
#include "code/procedures.h"
#include "host/ide.h"

namespace tessaly::host::memory {

// The code of a module and its Find come from the engine in code/.
using code::FindOptions;
using code::LineSearcher;
using code::ModuleText;
using code::ProcedureSpan;
using code::SearchScratch;

class MemoryCodeModule;
class MemoryComponent;

// The first of items whose name (the member function nameOf gives it) is name; nullptr when
// none is.
template <class Item, class NameOf>
std::shared_ptr<Item> FindNamed(const std::vector<std::shared_ptr<Item>>& items,
                                const std::string& name, NameOf nameOf) {
  const auto found = std::ranges::find(items, name, nameOf);
  return found == items.end() ? nullptr : *found;
}

// The searcher of the modules of one model, prepared once for them all: a search asks every
// module with the same target, on several threads at once in the command-line finder.
class SharedSearchers {
 public:
  // The searcher of a target; throws base::Error as LineSearcher does.
  std::shared_ptr<const LineSearcher> For(const std::string& target, FindOptions options);

 private:
  bool IsFor(const std::string& target, FindOptions options) const;

  // Every module's first Find asks at once on all the search's threads, almost always for the
  // searcher already made: they share the lock, and only a new target takes it alone.
  base::SharedMutex mutex_;
  std::shared_ptr<const LineSearcher> last_;  // guarded by mutex_
};

// What opens a module's code pane: the IDE emulation has panes, the bare model has none.
class CodePaneSource {
 public:
  virtual ~CodePaneSource() = default;
  // The pane of the module, asked once per module.
  virtual std::shared_ptr<CodePane> MakePane(MemoryCodeModule& module) = 0;
};

// What CodePane() says of a module that has no code window.
inline constexpr std::string_view kNoCodeWindow = "This component has no code window";

class MemoryCodeModule : public CodeModule, public std::enable_shared_from_this<MemoryCodeModule> {
 public:
  // Without procedures given, the spans are computed from the code when first asked for.
  // Without panes, CodePane() fails as for a module that has no code window.
  MemoryCodeModule(std::shared_ptr<SharedSearchers> searchers,
                   std::shared_ptr<CodePaneSource> panes, ModuleText code,
                   std::optional<std::vector<ProcedureSpan>> procedures);

  std::shared_ptr<VBComponent> Parent() override;
  std::int32_t CountOfLines() override;
  std::string Lines(std::int32_t start, std::int32_t count) override;
  std::string_view Line(std::int32_t line, std::string& buffer) override;
  std::string ProcOfLine(std::int32_t line, ProcKind& kind) override;
  bool Find(const std::string& target, FindRange& range, bool wholeWord, bool matchCase,
            bool patternSearch) override;
  std::shared_ptr<host::CodePane> CodePane() override;

  std::int32_t CountOfLines() const { return text_.CountOfLines(); }
  const ModuleText& Text() const { return text_; }
  // Replaces the code, as an edit in the code pane does; the procedures are read from it anew.
  void SetCode(ModuleText code);
  const std::vector<ProcedureSpan>& Procedures();
  // Replaces the procedure spans.
  void SetProcedures(std::vector<ProcedureSpan> procedures);
  // The pane, once CodePane() made it; nullptr before.
  const std::shared_ptr<host::CodePane>& MadePane() const { return pane_; }
  // A module whose pane cannot be opened, as with a designer that has no code window.
  void SetHasCodePane(bool hasPane) { hasPane_ = hasPane; }

  void SetParent(const std::shared_ptr<MemoryComponent>& parent) { parent_ = parent; }
  // The component that owns the module; nullptr before it has one.
  std::shared_ptr<MemoryComponent> ParentComponent() const { return parent_.lock(); }

 private:
  const LineSearcher& SearcherFor(const std::string& target, FindOptions options);

  ModuleText text_;
  std::vector<ProcedureSpan> procedures_;  // sorted by firstLine, not overlapping
  bool proceduresFromCode_ = false;        // procedures_ is still to be computed from text_
  std::weak_ptr<MemoryComponent> parent_;
  std::shared_ptr<SharedSearchers> searchers_;
  std::shared_ptr<const LineSearcher> searcher_;
  SearchScratch scratch_;
  // The lines that may hold a match of searcher_ (ModuleText::LinesContaining); empty optional
  // when the searcher has no required run and every line is looked at.
  std::optional<std::vector<std::int32_t>> candidates_;
  // The line that Find looked at last, and whether it is ASCII (0: none yet).
  std::int32_t lastLine_ = 0;
  std::string_view lastText_;
  bool lastAscii_ = false;
  std::shared_ptr<CodePaneSource> panes_;
  std::shared_ptr<host::CodePane> pane_;
  bool hasPane_ = true;
};

class MemoryComponent : public VBComponent {
 public:
  MemoryComponent(std::string name, std::int32_t type, std::shared_ptr<MemoryCodeModule> module);

  std::string Name() override;
  std::int32_t Type() override;
  std::shared_ptr<host::CodeModule> CodeModule() override;

  const std::shared_ptr<MemoryCodeModule>& Module() const { return module_; }
  const std::string& StoredName() const { return name_; }
  void Rename(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
  std::int32_t type_;
  std::shared_ptr<MemoryCodeModule> module_;
};

class MemoryComponents : public VBComponents {
 public:
  std::shared_ptr<VBComponent> Item(const std::string& name) override;
  std::vector<std::shared_ptr<VBComponent>> Enumerate() override;

  void Add(std::shared_ptr<MemoryComponent> component);
  // Removes the component of that name; false when there is none.
  bool Remove(const std::string& name);
  const std::vector<std::shared_ptr<MemoryComponent>>& All() const { return components_; }
  std::shared_ptr<MemoryComponent> Find(const std::string& name) const;

 private:
  std::vector<std::shared_ptr<MemoryComponent>> components_;
};

class MemoryProject : public VBProject {
 public:
  MemoryProject(std::string name, std::int32_t type);

  std::string Name() override;
  std::int32_t Type() override;
  // Fails with base::ErrorCode::kProjectProtected while the project is locked.
  std::shared_ptr<host::VBComponents> VBComponents() override;
  std::int32_t Protection() override;

  const std::shared_ptr<MemoryComponents>& Components() const { return components_; }
  const std::string& StoredName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  void SetProtection(std::int32_t protection) { protection_ = protection; }

  // An Office document's project: the VBA project's own name and the document's path, as the
  // VBA editor reports them (Name, FileName). Its name here tells it apart from the others.
  struct Document {
    std::string projectName;
    std::string path;
  };
  const std::optional<Document>& OfDocument() const { return document_; }
  void SetDocument(Document document) { document_ = std::move(document); }

 private:
  std::string name_;
  std::int32_t type_;
  std::int32_t protection_ = kProtectionNone;
  std::optional<Document> document_;
  std::shared_ptr<MemoryComponents> components_;
};

class MemoryProjects : public VBProjects {
 public:
  std::shared_ptr<VBProject> Item(const std::string& name) override;
  std::vector<std::shared_ptr<VBProject>> Enumerate() override;
  Signal<std::shared_ptr<VBProject>>& ItemAdded() override { return itemAdded_; }
  Signal<std::shared_ptr<VBProject>>& ItemRemoved() override { return itemRemoved_; }
  Signal<std::shared_ptr<VBProject>, std::string>& ItemRenamed() override { return itemRenamed_; }

  // Changes of the collection, each raising its notification afterwards.
  void Add(const std::shared_ptr<MemoryProject>& project);
  void Remove(const std::string& name);
  void Rename(const std::string& oldName, const std::string& newName);

  const std::vector<std::shared_ptr<MemoryProject>>& All() const { return projects_; }
  std::shared_ptr<MemoryProject> Find(const std::string& name) const;

 private:
  std::vector<std::shared_ptr<MemoryProject>> projects_;
  Signal<std::shared_ptr<VBProject>> itemAdded_;
  Signal<std::shared_ptr<VBProject>> itemRemoved_;
  Signal<std::shared_ptr<VBProject>, std::string> itemRenamed_;
};

// The project collection and what its modules share: the searchers of one search and where their
// code panes come from.
class ProjectsModel {
 public:
  ProjectsModel();

  const std::shared_ptr<MemoryProjects>& Projects() const { return projects_; }
  // The code panes of the modules made from now on (none: CodePane() fails).
  void SetPaneSource(std::shared_ptr<CodePaneSource> panes) { panes_ = std::move(panes); }

  // Makes a code module of this model. Without procedures given, the module computes them from
  // the code itself.
  std::shared_ptr<MemoryCodeModule> MakeModule(
      ModuleText code, std::optional<std::vector<ProcedureSpan>> procedures);

 private:
  std::shared_ptr<SharedSearchers> searchers_ = std::make_shared<SharedSearchers>();
  std::shared_ptr<CodePaneSource> panes_;
  std::shared_ptr<MemoryProjects> projects_;
};

// Adds a component to a project of the model; without code it has no code module, as a resource
// file. Without procedures given, its module computes them from the code.
std::shared_ptr<MemoryComponent> AddComponent(ProjectsModel& model, MemoryProject& project,
                                              std::string name, std::int32_t type,
                                              std::optional<ModuleText> code,
                                              std::optional<std::vector<ProcedureSpan>> procedures);
// AddComponent in two steps: makes the component, which changes nothing of the model (so several
// threads may make components at once), then adds it to a project of the model.
std::shared_ptr<MemoryComponent> MakeComponent(
    ProjectsModel& model, std::string name, std::int32_t type, std::optional<ModuleText> code,
    std::optional<std::vector<ProcedureSpan>> procedures);
void AddComponent(MemoryProject& project, std::shared_ptr<MemoryComponent> component);

}  // namespace tessaly::host::memory
