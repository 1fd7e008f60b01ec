#pragma once

// An IDE held in memory: projects, components and their code, the add-in collection, command
// bars with their click sources, and tool windows made from registered document classes. It
// answers with the IDE's own semantics and fails where the IDE fails, with a description of the
// kind the IDE gives. Tests build it with IdeBuilder (testing/builder.h); the project loader
// fills it from VB6 files.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A failure to inject: while set, the named operation ("CodeModule.Find", "Window.Visible", ...)
// throws base::Error with the description. Shared by all objects of one IDE. Every operation
// checks it, so the check costs one test of an empty map when no failure is set.
class FailureInjector {
 public:
  void FailOn(std::string_view operation, std::string_view description);
  void Clear(std::string_view operation);
  // Throws when a failure is set for the operation.
  void Check(std::string_view operation) const {
    if (!failures_.empty()) {
      ThrowIfSet(operation);
    }
  }

 private:
  void ThrowIfSet(std::string_view operation) const;

  std::map<std::string, std::string, std::less<>> failures_;
};

class MemoryVbe;
class MemoryCodeModule;
class MemoryComponent;

// The searcher of the modules of one IDE, prepared once for them all: a search asks every module
// with the same target, on several threads at once in the command-line finder.
class SharedSearchers {
 public:
  // The searcher of a target; throws base::Error as LineSearcher does.
  std::shared_ptr<const LineSearcher> For(const std::string& target, FindOptions options);

 private:
  std::mutex mutex_;
  std::shared_ptr<const LineSearcher> last_;  // guarded by mutex_
};

// What shows a window on the screen, in a program that draws the IDE (the stand-in IDE). Without
// one a window is only its state.
class WindowView {
 public:
  virtual ~WindowView() = default;
  virtual void ShowView(bool visible) = 0;
  // Shows the window and gives it the focus.
  virtual void FocusView() = 0;
  virtual WindowHandle ViewHandle() = 0;
};

class MemoryWindow : public Window {
 public:
  MemoryWindow(std::shared_ptr<FailureInjector> failures, WindowHandle handle, std::string caption);

  void SetVisible(bool visible) override;
  void SetFocus() override;
  WindowHandle HWnd() override;

  bool IsVisible() const { return visible_; }
  bool HasFocus() const { return focused_; }
  const std::string& Caption() const { return caption_; }
  // The user closed the window with the IDE's own controls: it is hidden, not destroyed.
  void CloseByUser() {
    visible_ = false;
    focused_ = false;
  }
  // After this, every operation fails as on a window the IDE has destroyed.
  void Destroy() { destroyed_ = true; }
  // The view follows Visible and SetFocus from now on and gives the window its handle.
  void SetView(std::weak_ptr<WindowView> view) { view_ = std::move(view); }

 private:
  void CheckAlive(std::string_view operation) const;

  std::shared_ptr<FailureInjector> failures_;
  WindowHandle handle_;
  std::string caption_;
  bool visible_ = false;
  bool focused_ = false;
  bool destroyed_ = false;
  std::weak_ptr<WindowView> view_;
};

class MemoryCodePane : public CodePane {
 public:
  MemoryCodePane(std::shared_ptr<FailureInjector> failures, std::shared_ptr<MemoryWindow> window,
                 std::weak_ptr<MemoryCodeModule> module);

  std::shared_ptr<host::Window> Window() override;
  void SetSelection(std::int32_t startLine, std::int32_t startColumn, std::int32_t endLine,
                    std::int32_t endColumn) override;
  // The selection SetSelection or the user made; the caret at the start before either.
  FindRange GetSelection() override;
  std::shared_ptr<host::CodeModule> CodeModule() override;

  std::optional<FindRange> CurrentSelection() const { return selection_; }
  // The user selects a range (or puts the caret, an empty range) in the pane; raises nothing.
  void SelectByUser(const FindRange& selection) { selection_ = selection; }
  // Raised after SetSelection took a range.
  Signal<FindRange>& SelectionSet() { return selectionSet_; }
  const std::shared_ptr<MemoryWindow>& PaneWindow() const { return window_; }

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::shared_ptr<MemoryWindow> window_;
  std::weak_ptr<MemoryCodeModule> module_;
  std::optional<FindRange> selection_;
  Signal<FindRange> selectionSet_;
};

class MemoryCodeModule : public CodeModule, public std::enable_shared_from_this<MemoryCodeModule> {
 public:
  // Without procedures given, the spans are computed from the code when first asked for.
  MemoryCodeModule(std::shared_ptr<FailureInjector> failures,
                   std::shared_ptr<SharedSearchers> searchers, ModuleText code,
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
  const std::shared_ptr<MemoryCodePane>& Pane() const { return pane_; }
  // A module whose pane cannot be opened, as with a designer that has no code window.
  void SetHasCodePane(bool hasPane) { hasPane_ = hasPane; }

  void SetParent(const std::shared_ptr<MemoryComponent>& parent) { parent_ = parent; }
  void SetWindowHandleSource(std::function<WindowHandle()> next) { nextHandle_ = std::move(next); }

 private:
  const LineSearcher& SearcherFor(const std::string& target, FindOptions options);

  std::shared_ptr<FailureInjector> failures_;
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
  std::shared_ptr<MemoryCodePane> pane_;
  bool hasPane_ = true;
  std::function<WindowHandle()> nextHandle_;
};

class MemoryComponent : public VBComponent {
 public:
  MemoryComponent(std::shared_ptr<FailureInjector> failures, std::string name, std::int32_t type,
                  std::shared_ptr<MemoryCodeModule> module);

  std::string Name() override;
  std::int32_t Type() override;
  std::shared_ptr<host::CodeModule> CodeModule() override;

  const std::shared_ptr<MemoryCodeModule>& Module() const { return module_; }
  const std::string& StoredName() const { return name_; }
  void Rename(std::string name) { name_ = std::move(name); }

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::string name_;
  std::int32_t type_;
  std::shared_ptr<MemoryCodeModule> module_;
};

class MemoryComponents : public VBComponents {
 public:
  explicit MemoryComponents(std::shared_ptr<FailureInjector> failures);

  std::shared_ptr<VBComponent> Item(const std::string& name) override;
  std::vector<std::shared_ptr<VBComponent>> Enumerate() override;

  void Add(std::shared_ptr<MemoryComponent> component);
  // Removes the component of that name; false when there is none.
  bool Remove(const std::string& name);
  const std::vector<std::shared_ptr<MemoryComponent>>& All() const { return components_; }
  std::shared_ptr<MemoryComponent> Find(const std::string& name) const;

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::vector<std::shared_ptr<MemoryComponent>> components_;
};

class MemoryProject : public VBProject {
 public:
  MemoryProject(std::shared_ptr<FailureInjector> failures, std::string name, std::int32_t type);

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
  std::shared_ptr<FailureInjector> failures_;
  std::string name_;
  std::int32_t type_;
  std::int32_t protection_ = kProtectionNone;
  std::optional<Document> document_;
  std::shared_ptr<MemoryComponents> components_;
};

class MemoryProjects : public VBProjects {
 public:
  explicit MemoryProjects(std::shared_ptr<FailureInjector> failures);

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
  std::shared_ptr<FailureInjector> failures_;
  std::vector<std::shared_ptr<MemoryProject>> projects_;
  Signal<std::shared_ptr<VBProject>> itemAdded_;
  Signal<std::shared_ptr<VBProject>> itemRemoved_;
  Signal<std::shared_ptr<VBProject>, std::string> itemRenamed_;
};

class MemoryAddIn : public AddIn {
 public:
  explicit MemoryAddIn(std::string progId) : progId_(std::move(progId)) {}
  const std::string& ProgId() const { return progId_; }

 private:
  std::string progId_;
};

class MemoryAddins : public Addins {
 public:
  explicit MemoryAddins(std::shared_ptr<FailureInjector> failures);

  std::shared_ptr<AddIn> Item(const std::string& progId) override;

  void Add(const std::string& progId);

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::vector<std::shared_ptr<MemoryAddIn>> addIns_;
};

// A tool window made by CreateToolWindow, with the document it holds.
struct ToolWindowRecord {
  std::shared_ptr<AddIn> addIn;
  std::shared_ptr<MemoryWindow> window;
  std::shared_ptr<Object> document;
  std::string progId;
  std::string caption;
  std::string guidPosition;
};

class MemoryWindows : public Windows {
 public:
  using DocumentFactory = std::function<std::shared_ptr<Object>()>;

  MemoryWindows(std::shared_ptr<FailureInjector> failures,
                std::function<WindowHandle()> nextHandle);

  std::shared_ptr<host::Window> CreateToolWindow(const std::shared_ptr<AddIn>& addIn,
                                                 const std::string& progId,
                                                 const std::string& caption,
                                                 const std::string& guidPosition,
                                                 std::shared_ptr<Object>& document) override;

  // Makes progId creatable, as registering a COM class does for the real IDE.
  void RegisterDocumentClass(const std::string& progId, DocumentFactory factory);
  // Makes every ProgID that has no class of its own creatable through this factory.
  void SetAnyDocumentClass(std::function<std::shared_ptr<Object>(const std::string& progId)> any);
  const std::vector<ToolWindowRecord>& ToolWindows() const { return toolWindows_; }
  // Raised when CreateToolWindow has made a window and its document, before it returns.
  Signal<const ToolWindowRecord&>& ToolWindowCreated() { return toolWindowCreated_; }
  // Destroys the tool windows made for the add-in, as the IDE does when it unloads the add-in,
  // and hands their records back; their position GUIDs are free again.
  std::vector<ToolWindowRecord> DestroyToolWindowsOf(const std::shared_ptr<AddIn>& addIn);

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::function<WindowHandle()> nextHandle_;
  std::map<std::string, DocumentFactory> factories_;
  std::function<std::shared_ptr<Object>(const std::string&)> anyFactory_;
  std::vector<ToolWindowRecord> toolWindows_;
  Signal<const ToolWindowRecord&> toolWindowCreated_;
};

class MemoryCommandBarControls;

class MemoryCommandBarControl : public CommandBarControl {
 public:
  MemoryCommandBarControl(std::shared_ptr<FailureInjector> failures,
                          std::weak_ptr<MemoryCommandBarControls> bar, std::int32_t type);

  void SetCaption(const std::string& caption) override;
  void Delete() override;

  const std::string& Caption() const { return caption_; }
  std::int32_t ControlType() const { return type_; }
  bool Deleted() const { return deleted_; }

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::weak_ptr<MemoryCommandBarControls> bar_;
  std::int32_t type_;
  std::string caption_;
  bool deleted_ = false;
};

class MemoryCommandBarControls : public CommandBarControls,
                                 public std::enable_shared_from_this<MemoryCommandBarControls> {
 public:
  explicit MemoryCommandBarControls(std::shared_ptr<FailureInjector> failures);

  std::shared_ptr<CommandBarControl> Add(std::int32_t type) override;

  const std::vector<std::shared_ptr<MemoryCommandBarControl>>& All() const { return controls_; }
  void Remove(const MemoryCommandBarControl* control);

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::vector<std::shared_ptr<MemoryCommandBarControl>> controls_;
};

class MemoryCommandBar : public CommandBar {
 public:
  MemoryCommandBar(std::shared_ptr<FailureInjector> failures, std::string name);

  std::shared_ptr<CommandBarControls> Controls() override;

  const std::string& Name() const { return name_; }
  const std::shared_ptr<MemoryCommandBarControls>& ControlList() const { return controls_; }

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::string name_;
  std::shared_ptr<MemoryCommandBarControls> controls_;
};

class MemoryCommandBars : public CommandBars {
 public:
  explicit MemoryCommandBars(std::shared_ptr<FailureInjector> failures);

  std::shared_ptr<CommandBar> Item(const std::string& name) override;

  std::shared_ptr<MemoryCommandBar> AddBar(const std::string& name);
  std::shared_ptr<MemoryCommandBar> Find(const std::string& name) const;

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::vector<std::shared_ptr<MemoryCommandBar>> bars_;
};

class MemoryCommandBarEvents : public CommandBarEvents {
 public:
  ClickSignal& Click() override { return click_; }

 private:
  ClickSignal click_;
};

class MemoryEvents : public Events {
 public:
  explicit MemoryEvents(std::shared_ptr<FailureInjector> failures);

  std::shared_ptr<host::CommandBarEvents> CommandBarEvents(
      const std::shared_ptr<CommandBarControl>& control) override;

  // The user clicks the control: its click source raises Click with handled and cancel default
  // false. Returns the two flags as the listeners left them.
  std::pair<bool, bool> ClickControl(const std::shared_ptr<CommandBarControl>& control);

 private:
  std::shared_ptr<FailureInjector> failures_;
  std::map<const CommandBarControl*, std::shared_ptr<MemoryCommandBarEvents>> sources_;
};

class MemoryVbe : public VBE {
 public:
  MemoryVbe();

  std::shared_ptr<host::VBProjects> VBProjects() override;
  std::shared_ptr<host::CommandBars> CommandBars() override;
  std::shared_ptr<host::Windows> Windows() override;
  std::shared_ptr<host::Events> Events() override;
  std::shared_ptr<host::Addins> Addins() override;
  std::shared_ptr<host::Window> MainWindow() override;
  std::shared_ptr<host::CodePane> ActiveCodePane() override;

  // The user activates a code pane (nullptr: none is open).
  void SetActiveCodePane(const std::shared_ptr<MemoryCodePane>& pane) { activePane_ = pane; }
  FailureInjector& Failures() { return *failures_; }
  const std::shared_ptr<MemoryProjects>& Projects() const { return projects_; }
  const std::shared_ptr<MemoryCommandBars>& Bars() const { return commandBars_; }
  const std::shared_ptr<MemoryWindows>& ToolWindows() const { return windows_; }
  const std::shared_ptr<MemoryEvents>& EventSources() const { return events_; }
  const std::shared_ptr<MemoryAddins>& AddinList() const { return addins_; }
  const std::shared_ptr<MemoryWindow>& Main() const { return mainWindow_; }

  // Makes a code module whose pane windows get handles from this IDE. Without procedures given,
  // the module computes them from the code itself.
  std::shared_ptr<MemoryCodeModule> MakeModule(
      ModuleText code, std::optional<std::vector<ProcedureSpan>> procedures);
  std::shared_ptr<FailureInjector> SharedFailures() const { return failures_; }

 private:
  // Hands out distinct fake window handles; shared so that objects may outlive the IDE.
  std::function<WindowHandle()> HandleSource() const;

  std::shared_ptr<FailureInjector> failures_;
  std::shared_ptr<SharedSearchers> searchers_ = std::make_shared<SharedSearchers>();
  std::shared_ptr<WindowHandle> handleCounter_ = std::make_shared<WindowHandle>(0x1000);
  std::shared_ptr<MemoryProjects> projects_;
  std::shared_ptr<MemoryCommandBars> commandBars_;
  std::shared_ptr<MemoryWindows> windows_;
  std::shared_ptr<MemoryEvents> events_;
  std::shared_ptr<MemoryAddins> addins_;
  std::shared_ptr<MemoryWindow> mainWindow_;
  std::weak_ptr<MemoryCodePane> activePane_;
};

// Makes a project of the IDE, to be given its components and then added to its Projects() (as
// opening a project does).
std::shared_ptr<MemoryProject> MakeProject(MemoryVbe& vbe, std::string name, std::int32_t type);
// Adds a component to a project of the IDE; without code it has no code module, as a resource
// file. Without procedures given, its module computes them from the code.
std::shared_ptr<MemoryComponent> AddComponent(MemoryVbe& vbe, MemoryProject& project,
                                              std::string name, std::int32_t type,
                                              std::optional<ModuleText> code,
                                              std::optional<std::vector<ProcedureSpan>> procedures);
// AddComponent in two steps: makes the component, which changes nothing of the IDE (so several
// threads may make components at once), then adds it to a project of the IDE.
std::shared_ptr<MemoryComponent> MakeComponent(
    MemoryVbe& vbe, std::string name, std::int32_t type, std::optional<ModuleText> code,
    std::optional<std::vector<ProcedureSpan>> procedures);
void AddComponent(MemoryProject& project, std::shared_ptr<MemoryComponent> component);

}  // namespace tessaly::host::memory
