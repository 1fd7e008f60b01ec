/*
 * Keeps the state of an IDE's windows, code panes, add-ins, tool windows and command bars in
 * memory and raises signals when they change. MemoryVbe is the root: it owns the collections and
 * plugs EmulatedPanes into the projects model, which asks it for a pane and its window. Main
 * window, code panes and tool windows draw their handles from one shared counter, so no two get
 * the same number. Links back to an owner (pane to module, control to bar) are weak, so these
 * operations first check that the other end still exists.
 */
#include "host/memory/ide.h"

#include <algorithm>
#include <limits>

#include "base/error.h"
#include "code/procedures.h"
#include "code/utf8.h"

namespace tessaly::host::memory {

// ---- MemoryWindow ----------------------------------------------------------------------------

MemoryWindow::MemoryWindow(WindowHandle handle, std::string caption)
    : handle_(handle), caption_(std::move(caption)) {}

// Called first by each operation of the Window interface, so that a destroyed window fails before
// its state or its view is touched. The emulation's own getters, such as IsVisible, skip it and
// still answer after Destroy.
void MemoryWindow::CheckAlive() const {
  if (destroyed_) {
    throw base::Error("Automation error: the window has been destroyed");
  }
}

void MemoryWindow::SetVisible(bool visible) {
  CheckAlive();
  visible_ = visible;
  // A hidden window cannot keep the focus; showing it again does not give the focus back.
  if (!visible) {
    focused_ = false;
  }
  // The view is told last, so it finds the new state if it reads the window. Once the view is
  // gone, only the state changes.
  if (const auto view = view_.lock()) {
    view->ShowView(visible);
  }
}

void MemoryWindow::SetFocus() {
  CheckAlive();
  // Focusing a hidden window also shows it.
  visible_ = true;
  focused_ = true;
  if (const auto view = view_.lock()) {
    view->FocusView();
  }
}

WindowHandle MemoryWindow::HWnd() {
  CheckAlive();
  // While a view lives, its handle replaces the one given at construction, so callers should not
  // keep the number across SetView.
  if (const auto view = view_.lock()) {
    return view->ViewHandle();
  }
  return handle_;
}

// ---- MemoryCodePane --------------------------------------------------------------------------

MemoryCodePane::MemoryCodePane(std::shared_ptr<MemoryWindow> window,
                               std::weak_ptr<MemoryCodeModule> module)
    : window_(std::move(window)), module_(std::move(module)) {}

std::shared_ptr<Window> MemoryCodePane::Window() {
  return window_;
}

// Takes the range whole or not at all: a closed module or a bad position throws before selection_
// changes, and the signal is not raised.
void MemoryCodePane::SetSelection(std::int32_t startLine, std::int32_t startColumn,
                                  std::int32_t endLine, std::int32_t endColumn) {
  const auto module = module_.lock();
  if (!module) {
    throw base::Error("Automation error: the code pane has been closed");
  }
  const std::int32_t lines = module->CountOfLines();
  const auto columnFits = [&](std::int32_t line, std::int32_t column) {
    // Columns count characters, not bytes, and may stand just after the last one: a line of 5
    // characters takes columns 1 to 6, an empty line only column 1.
    const auto length = static_cast<std::int32_t>(
        code::CharCount(module->Text().Line(line), module->Text().Line(line).size()));
    return column >= 1 && column <= length + 1;
  };
  // The line checks must come first, since columnFits reads the line's text and needs a number
  // from 1 to lines. An empty module has 0 lines and so refuses every range. The end column may be
  // smaller than the start column only when the range spans lines: (2, 8) to (3, 1) passes, (2, 8)
  // to (2, 1) does not.
  if (startLine < 1 || endLine < startLine || endLine > lines ||
      !columnFits(startLine, startColumn) || !columnFits(endLine, endColumn) ||
      (startLine == endLine && endColumn < startColumn)) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  // Stored before the signal, so a listener that calls GetSelection sees the new range.
  selection_ = FindRange{startLine, startColumn, endLine, endColumn};
  selectionSet_.Raise(*selection_);
}

FindRange MemoryCodePane::GetSelection() {
  // All four numbers are spelled out because a default FindRange ends at -1, which is not a caret.
  return selection_.value_or(FindRange{1, 1, 1, 1});
}

std::shared_ptr<CodeModule> MemoryCodePane::CodeModule() {
  auto module = module_.lock();
  if (!module) {
    throw base::Error(base::ErrorCode::kObjectRequired);
  }
  return module;
}

// ---- MemoryAddins ----------------------------------------------------------------------------

std::shared_ptr<AddIn> MemoryAddins::Item(const std::string& progId) {
  // The ProgID must match exactly, letter case included. Add accepts duplicates, and the one added
  // first is found.
  for (const auto& addIn : addIns_) {
    if (addIn->ProgId() == progId) {
      return addIn;
    }
  }
  throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
}

void MemoryAddins::Add(const std::string& progId) {
  addIns_.push_back(std::make_shared<MemoryAddIn>(progId));
}

// ---- MemoryWindows ---------------------------------------------------------------------------

MemoryWindows::MemoryWindows(std::function<WindowHandle()> nextHandle)
    : nextHandle_(std::move(nextHandle)) {}

std::shared_ptr<Window> MemoryWindows::CreateToolWindow(const std::shared_ptr<AddIn>& addIn,
                                                        const std::string& progId,
                                                        const std::string& caption,
                                                        const std::string& guidPosition,
                                                        std::shared_ptr<Object>& document) {
  if (!addIn) {
    throw base::Error(base::ErrorCode::kObjectRequired);
  }
  const auto factory = factories_.find(progId);
  // A class registered for the ProgID wins; the factory for any class is only the fallback.
  if (factory == factories_.end() && !anyFactory_) {
    throw base::Error(base::ErrorCode::kCannotCreateObject);
  }
  // A position is taken across all add-ins, and a window that is merely hidden still holds it;
  // DestroyToolWindowsOf frees it.
  for (const auto& record : toolWindows_) {
    if (record.guidPosition == guidPosition) {
      throw base::Error("A tool window with this position already exists");
    }
  }
  // Made only after all checks, so a refused call uses up no handle. If the document factory
  // throws, no record is added and the position stays free.
  auto window = std::make_shared<MemoryWindow>(nextHandle_(), caption);
  document = factory != factories_.end() ? factory->second() : anyFactory_(progId);
  toolWindows_.push_back(ToolWindowRecord{addIn, window, document, progId, caption, guidPosition});
  // A copy, because a listener may create or destroy tool windows, which changes the vector and
  // would leave a reference into it dangling.
  const ToolWindowRecord made = toolWindows_.back();
  toolWindowCreated_.Raise(made);
  return window;
}

void MemoryWindows::RegisterDocumentClass(const std::string& progId, DocumentFactory factory) {
  factories_[progId] = std::move(factory);
}

void MemoryWindows::SetAnyDocumentClass(
    std::function<std::shared_ptr<Object>(const std::string& progId)> any) {
  // An empty function takes the fallback away again.
  anyFactory_ = std::move(any);
}

std::vector<ToolWindowRecord> MemoryWindows::DestroyToolWindowsOf(
    const std::shared_ptr<AddIn>& addIn) {
  std::vector<ToolWindowRecord> destroyed;
  std::vector<ToolWindowRecord> kept;
  // Add-ins are compared by identity, not by ProgID. Each record is moved to one of the two lists,
  // both in creation order, so toolWindows_ holds only emptied records until kept replaces it.
  for (ToolWindowRecord& record : toolWindows_) {
    if (record.addIn == addIn) {
      record.window->Destroy();
      destroyed.push_back(std::move(record));
    } else {
      kept.push_back(std::move(record));
    }
  }
  toolWindows_ = std::move(kept);
  return destroyed;
}

// ---- Command bars ----------------------------------------------------------------------------

MemoryCommandBarControl::MemoryCommandBarControl(std::weak_ptr<MemoryCommandBarControls> bar,
                                                 std::int32_t type)
    : bar_(std::move(bar)), type_(type) {}

void MemoryCommandBarControl::SetCaption(const std::string& caption) {
  if (deleted_) {
    throw base::Error("Automation error: the control has been deleted");
  }
  caption_ = caption;
}

void MemoryCommandBarControl::Delete() {
  if (deleted_) {
    throw base::Error("Automation error: the control has been deleted");
  }
  // Marked before the removal, as Remove may drop the last reference to this control; nothing of
  // it may be touched afterwards.
  deleted_ = true;
  if (auto bar = bar_.lock()) {
    bar->Remove(this);
  }
}

std::shared_ptr<CommandBarControl> MemoryCommandBarControls::Add(std::int32_t type) {
  // The weak link keeps bar and control from owning each other. It needs the bar to be held by a
  // shared_ptr, as MemoryCommandBar does.
  auto control = std::make_shared<MemoryCommandBarControl>(weak_from_this(), type);
  controls_.push_back(control);
  return control;
}

void MemoryCommandBarControls::Remove(const MemoryCommandBarControl* control) {
  std::erase_if(controls_, [control](const auto& c) { return c.get() == control; });
}

MemoryCommandBar::MemoryCommandBar(std::string name)
    : name_(std::move(name)), controls_(std::make_shared<MemoryCommandBarControls>()) {}

std::shared_ptr<CommandBarControls> MemoryCommandBar::Controls() {
  return controls_;
}

std::shared_ptr<CommandBar> MemoryCommandBars::Item(const std::string& name) {
  return Find(name);
}

std::shared_ptr<MemoryCommandBar> MemoryCommandBars::AddBar(const std::string& name) {
  auto bar = std::make_shared<MemoryCommandBar>(name);
  bars_.push_back(bar);
  return bar;
}

std::shared_ptr<MemoryCommandBar> MemoryCommandBars::Find(const std::string& name) const {
  return FindNamed(bars_, name, &MemoryCommandBar::Name);
}

// ---- MemoryEvents ----------------------------------------------------------------------------

std::shared_ptr<CommandBarEvents> MemoryEvents::CommandBarEvents(
    const std::shared_ptr<CommandBarControl>& control) {
  if (!control) {
    throw base::Error(base::ErrorCode::kObjectRequired);
  }
  // The first request makes the source and later ones get the same, so all listeners of a control
  // share one signal. The key is the address of the object handed in, so ClickControl must be
  // given that same object.
  auto& source = sources_[control.get()];
  if (!source) {
    source = std::make_shared<MemoryCommandBarEvents>();
  }
  return source;
}

std::pair<bool, bool> MemoryEvents::ClickControl(
    const std::shared_ptr<CommandBarControl>& control) {
  bool handled = false;
  bool cancelDefault = false;
  const auto it = sources_.find(control.get());
  // A control whose source nobody asked for has no listeners: nothing is raised and both flags
  // come back false.
  if (it != sources_.end()) {
    it->second->Click().Raise(control, handled, cancelDefault);
  }
  return {handled, cancelDefault};
}

// ---- MemoryVbe -------------------------------------------------------------------------------

namespace {

// The code panes of an emulated IDE's modules, each in a window of its own named after its
// component.
class EmulatedPanes : public CodePaneSource {
 public:
  explicit EmulatedPanes(std::function<WindowHandle()> handles) : handles_(std::move(handles)) {}

  std::shared_ptr<CodePane> MakePane(MemoryCodeModule& module) override {
    std::string caption = "(Code)";
    if (const auto parent = module.ParentComponent()) {
      // The name is read when the pane is made, giving for example "Form1 (Code)"; a later rename
      // leaves the caption as it is.
      caption = parent->StoredName() + " (Code)";
    }
    return std::make_shared<MemoryCodePane>(std::make_shared<MemoryWindow>(handles_(), caption),
                                            module.weak_from_this());
  }

 private:
  std::function<WindowHandle()> handles_;
};

}  // namespace

std::shared_ptr<MemoryCodePane> PaneOf(const MemoryCodeModule& module) {
  // Also nullptr when the module's pane came from a source that makes another kind of pane.
  return std::dynamic_pointer_cast<MemoryCodePane>(module.MadePane());
}

MemoryVbe::MemoryVbe()
    : commandBars_(std::make_shared<MemoryCommandBars>()),
      windows_(std::make_shared<MemoryWindows>(HandleSource())),
      events_(std::make_shared<MemoryEvents>()),
      addins_(std::make_shared<MemoryAddins>()),
      mainWindow_(std::make_shared<MemoryWindow>(HandleSource()(), "Microsoft Visual Basic")) {
  mainWindow_->SetVisible(true);
  // The main window has already taken handle 0x1000, so the first pane or tool window gets 0x1001.
  model_->SetPaneSource(std::make_shared<EmulatedPanes>(HandleSource()));
}

std::function<WindowHandle()> MemoryVbe::HandleSource() const {
  // Captures the shared counter, not this, so every copy continues one count. The constructor
  // calls this in its initializer list, so handleCounter_ must stay declared before windows_ and
  // mainWindow_.
  return [counter = handleCounter_] { return (*counter)++; };
}

std::shared_ptr<VBProjects> MemoryVbe::VBProjects() {
  return model_->Projects();
}

std::shared_ptr<CommandBars> MemoryVbe::CommandBars() {
  return commandBars_;
}

std::shared_ptr<Windows> MemoryVbe::Windows() {
  return windows_;
}

std::shared_ptr<Events> MemoryVbe::Events() {
  return events_;
}

std::shared_ptr<Addins> MemoryVbe::Addins() {
  return addins_;
}

std::shared_ptr<Window> MemoryVbe::MainWindow() {
  return mainWindow_;
}

std::shared_ptr<CodePane> MemoryVbe::ActiveCodePane() {
  // The pane is held weakly, so this turns to nullptr once its last owner lets go of it.
  return activePane_.lock();
}

}  // namespace tessaly::host::memory
