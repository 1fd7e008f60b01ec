#pragma once

// The IDE emulation: the IDE's object model over the projects model (model.h), with the code
// panes and their windows, the add-in collection, command bars with their click sources, tool
// windows made from registered document classes and the active code pane. It answers with the
// IDE's own semantics and fails where the IDE fails, with a description of the kind the IDE
// gives. The stand-in IDE and the tests use it; tests build it with IdeBuilder
// (testing/builder.h).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/memory/model.h"

namespace tessaly::host::memory {

class MemoryVbe;

// An object in front of one of the emulation's objects that forwards to it, as a test's decorator
// is: what reads the emulation's own state of an object it is handed looks through it.
class Forwarder {
 public:
  virtual ~Forwarder() = default;
  virtual std::shared_ptr<Object> Forwardee() const = 0;
};

// The emulation's object of kind Kind that object is or forwards to; nullptr when there is none.
template <class Kind>
std::shared_ptr<Kind> EmulatedAs(std::shared_ptr<Object> object) {
  while (object) {
    if (auto emulated = std::dynamic_pointer_cast<Kind>(object)) {
      return emulated;
    }
    const auto* forwarder = dynamic_cast<const Forwarder*>(object.get());
    object = forwarder != nullptr ? forwarder->Forwardee() : nullptr;
  }
  return nullptr;
}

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
  MemoryWindow(WindowHandle handle, std::string caption);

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
  void CheckAlive() const;

  WindowHandle handle_;
  std::string caption_;
  bool visible_ = false;
  bool focused_ = false;
  bool destroyed_ = false;
  std::weak_ptr<WindowView> view_;
};

class MemoryCodePane : public CodePane {
 public:
  MemoryCodePane(std::shared_ptr<MemoryWindow> window, std::weak_ptr<MemoryCodeModule> module);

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
  std::shared_ptr<MemoryWindow> window_;
  std::weak_ptr<MemoryCodeModule> module_;
  std::optional<FindRange> selection_;
  Signal<FindRange> selectionSet_;
};

// The pane of a module of an emulated IDE, once its CodePane() made it; nullptr before.
std::shared_ptr<MemoryCodePane> PaneOf(const MemoryCodeModule& module);

class MemoryAddIn : public AddIn {
 public:
  explicit MemoryAddIn(std::string progId) : progId_(std::move(progId)) {}
  const std::string& ProgId() const { return progId_; }

 private:
  std::string progId_;
};

class MemoryAddins : public Addins {
 public:
  std::shared_ptr<AddIn> Item(const std::string& progId) override;

  void Add(const std::string& progId);

 private:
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

  explicit MemoryWindows(std::function<WindowHandle()> nextHandle);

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
  std::function<WindowHandle()> nextHandle_;
  std::map<std::string, DocumentFactory> factories_;
  std::function<std::shared_ptr<Object>(const std::string&)> anyFactory_;
  std::vector<ToolWindowRecord> toolWindows_;
  Signal<const ToolWindowRecord&> toolWindowCreated_;
};

class MemoryCommandBarControls;

class MemoryCommandBarControl : public CommandBarControl {
 public:
  MemoryCommandBarControl(std::weak_ptr<MemoryCommandBarControls> bar, std::int32_t type);

  void SetCaption(const std::string& caption) override;
  void Delete() override;

  const std::string& Caption() const { return caption_; }
  std::int32_t ControlType() const { return type_; }
  bool Deleted() const { return deleted_; }

 private:
  std::weak_ptr<MemoryCommandBarControls> bar_;
  std::int32_t type_;
  std::string caption_;
  bool deleted_ = false;
};

class MemoryCommandBarControls : public CommandBarControls,
                                 public std::enable_shared_from_this<MemoryCommandBarControls> {
 public:
  std::shared_ptr<CommandBarControl> Add(std::int32_t type) override;

  const std::vector<std::shared_ptr<MemoryCommandBarControl>>& All() const { return controls_; }
  void Remove(const MemoryCommandBarControl* control);

 private:
  std::vector<std::shared_ptr<MemoryCommandBarControl>> controls_;
};

class MemoryCommandBar : public CommandBar {
 public:
  explicit MemoryCommandBar(std::string name);

  std::shared_ptr<CommandBarControls> Controls() override;

  const std::string& Name() const { return name_; }
  const std::shared_ptr<MemoryCommandBarControls>& ControlList() const { return controls_; }

 private:
  std::string name_;
  std::shared_ptr<MemoryCommandBarControls> controls_;
};

class MemoryCommandBars : public CommandBars {
 public:
  std::shared_ptr<CommandBar> Item(const std::string& name) override;

  std::shared_ptr<MemoryCommandBar> AddBar(const std::string& name);
  std::shared_ptr<MemoryCommandBar> Find(const std::string& name) const;

 private:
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
  std::shared_ptr<host::CommandBarEvents> CommandBarEvents(
      const std::shared_ptr<CommandBarControl>& control) override;

  // The user clicks the control: its click source raises Click with handled and cancel default
  // false. Returns the two flags as the listeners left them.
  std::pair<bool, bool> ClickControl(const std::shared_ptr<CommandBarControl>& control);

 private:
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
  // The projects, as the loader fills them.
  ProjectsModel& Model() { return *model_; }
  const std::shared_ptr<MemoryProjects>& Projects() const { return model_->Projects(); }
  const std::shared_ptr<MemoryCommandBars>& Bars() const { return commandBars_; }
  const std::shared_ptr<MemoryWindows>& ToolWindows() const { return windows_; }
  const std::shared_ptr<MemoryEvents>& EventSources() const { return events_; }
  const std::shared_ptr<MemoryAddins>& AddinList() const { return addins_; }
  const std::shared_ptr<MemoryWindow>& Main() const { return mainWindow_; }

 private:
  // Hands out distinct fake window handles; shared so that objects may outlive the IDE.
  std::function<WindowHandle()> HandleSource() const;

  std::shared_ptr<ProjectsModel> model_ = std::make_shared<ProjectsModel>();
  std::shared_ptr<WindowHandle> handleCounter_ = std::make_shared<WindowHandle>(0x1000);
  std::shared_ptr<MemoryCommandBars> commandBars_;
  std::shared_ptr<MemoryWindows> windows_;
  std::shared_ptr<MemoryEvents> events_;
  std::shared_ptr<MemoryAddins> addins_;
  std::shared_ptr<MemoryWindow> mainWindow_;
  std::weak_ptr<MemoryCodePane> activePane_;
};

}  // namespace tessaly::host::memory
