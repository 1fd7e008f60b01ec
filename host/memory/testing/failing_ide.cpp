/*
 * Wraps an IDE's object tree so that chosen operations throw a base::Error while the others reach
 * the inner IDE. Failures are kept by operation name, such as "CodeModule.Lines". FailingVbe is
 * the root: its getters check their own name, call the inner VBE and wrap the result with the
 * shared objects_, which each wrapper passes on to those it makes. Calls thus go inwards through
 * Checked and objects come outwards through Wrap. Notifications about projects and clicks are
 * raised again with wrappers in place of the inner objects.
 */
#include "host/memory/testing/failing_ide.h"

#include <utility>
#include <vector>

#include "base/error.h"

namespace tessaly::host::memory {

// A second call for the same operation replaces its description. The name is not compared with the
// names the wrappers use: one that differs from the string given to Checked is stored but matches
// no call.
void FailureInjector::FailOn(std::string_view operation, std::string_view description) {
  failures_.insert_or_assign(std::string(operation), std::string(description));
}

// Does nothing when no failure is set for the operation.
void FailureInjector::Clear(std::string_view operation) {
  const auto it = failures_.find(operation);
  if (it != failures_.end()) {
    failures_.erase(it);
  }
}

// The entry stays after the throw, so the operation fails on each call until Clear. After
// FailOn("CodeModule.Lines", "gone"), each check of that name throws an error made from "gone",
// while "CodeModule.Find" passes.
void FailureInjector::Check(std::string_view operation) const {
  const auto it = failures_.find(operation);
  if (it != failures_.end()) {
    throw base::Error(it->second);
  }
}

namespace {

using Objects = std::shared_ptr<FailingObjects>;

// The wrapper of one inner object of kind Kind.
template <class Kind>
class Failing : public Kind, public Forwarder {
 public:
  // Shares ownership of both, so the inner object lives at least as long as its wrapper. inner
  // must point to an object, because Checked dereferences it.
  Failing(Objects objects, std::shared_ptr<Kind> inner)
      : objects_(std::move(objects)), inner_(std::move(inner)) {}

  std::shared_ptr<Object> Forwardee() const override { return inner_; }
  // Gives the inner object as its own Kind, which Unwrapped needs; Forwardee gives it only as an
  // Object.
  const std::shared_ptr<Kind>& Inner() const { return inner_; }

 protected:
  // The inner object, once no failure is set for the operation.
  Kind& Checked(std::string_view operation) const {
    // Checked before the inner object is handed out, so a failing operation throws without having
    // had any effect on the inner IDE.
    objects_->Check(operation);
    return *inner_;
  }

  // Passed to Wrap by the methods that return objects, so that those objects obey the same
  // failures.
  Objects objects_;
  std::shared_ptr<Kind> inner_;
};

// What a wrapper of this decorator wraps, or the object itself.
template <class Kind>
std::shared_ptr<Kind> Unwrapped(const std::shared_ptr<Kind>& object) {
  // Matches any class derived from Failing<Kind> and takes off one layer. A null pointer fails the
  // cast and is returned as it is.
  if (const auto* wrapper = dynamic_cast<const Failing<Kind>*>(object.get())) {
    return wrapper->Inner();
  }
  return object;
}

// The wrapper of each kind of object.
std::shared_ptr<VBProjects> Wrap(const Objects& objects, const std::shared_ptr<VBProjects>& inner);
// Declared ahead of the classes because these wrap each other in a circle: a code pane returns its
// code module and a code module its pane. The definitions come after the classes, since making a
// wrapper needs its complete type. The static type of inner selects the overload.
std::shared_ptr<VBProject> Wrap(const Objects& objects, const std::shared_ptr<VBProject>& inner);
std::shared_ptr<VBComponents> Wrap(const Objects& objects,
                                   const std::shared_ptr<VBComponents>& inner);
std::shared_ptr<VBComponent> Wrap(const Objects& objects,
                                  const std::shared_ptr<VBComponent>& inner);
std::shared_ptr<CodeModule> Wrap(const Objects& objects, const std::shared_ptr<CodeModule>& inner);
std::shared_ptr<CodePane> Wrap(const Objects& objects, const std::shared_ptr<CodePane>& inner);
std::shared_ptr<Window> Wrap(const Objects& objects, const std::shared_ptr<Window>& inner);
std::shared_ptr<Windows> Wrap(const Objects& objects, const std::shared_ptr<Windows>& inner);
std::shared_ptr<Addins> Wrap(const Objects& objects, const std::shared_ptr<Addins>& inner);
std::shared_ptr<CommandBars> Wrap(const Objects& objects,
                                  const std::shared_ptr<CommandBars>& inner);
std::shared_ptr<CommandBar> Wrap(const Objects& objects, const std::shared_ptr<CommandBar>& inner);
std::shared_ptr<CommandBarControls> Wrap(const Objects& objects,
                                         const std::shared_ptr<CommandBarControls>& inner);
std::shared_ptr<CommandBarControl> Wrap(const Objects& objects,
                                        const std::shared_ptr<CommandBarControl>& inner);
std::shared_ptr<Events> Wrap(const Objects& objects, const std::shared_ptr<Events>& inner);
std::shared_ptr<CommandBarEvents> Wrap(const Objects& objects,
                                       const std::shared_ptr<CommandBarEvents>& inner);

// The inherited constructor is the one WrapAs calls. Failures go by operation and not by object,
// so one set for "Window.SetFocus" hits every wrapped window.
class FailingWindow : public Failing<Window> {
 public:
  using Failing::Failing;
  void SetVisible(bool visible) override { Checked("Window.Visible").SetVisible(visible); }
  void SetFocus() override { Checked("Window.SetFocus").SetFocus(); }
  WindowHandle HWnd() override { return Checked("Window.HWnd").HWnd(); }
};

class FailingCodePane : public Failing<CodePane> {
 public:
  using Failing::Failing;
  // The type is written host::Window because the method of the same name hides it inside the
  // class.
  std::shared_ptr<host::Window> Window() override {
    return Wrap(objects_, Checked("CodePane.Window").Window());
  }
  void SetSelection(std::int32_t startLine, std::int32_t startColumn, std::int32_t endLine,
                    std::int32_t endColumn) override {
    Checked("CodePane.SetSelection").SetSelection(startLine, startColumn, endLine, endColumn);
  }
  FindRange GetSelection() override { return Checked("CodePane.GetSelection").GetSelection(); }
  std::shared_ptr<host::CodeModule> CodeModule() override {
    return Wrap(objects_, Checked("CodePane.CodeModule").CodeModule());
  }
};

class FailingCodeModule : public Failing<CodeModule> {
 public:
  using Failing::Failing;
  std::shared_ptr<VBComponent> Parent() override {
    // Wrapped as well, so that going up from a module to its component does not lead out of the
    // wrappers.
    return Wrap(objects_, Checked("CodeModule.Parent").Parent());
  }
  std::int32_t CountOfLines() override { return Checked("CodeModule.CountOfLines").CountOfLines(); }
  std::string Lines(std::int32_t start, std::int32_t count) override {
    return Checked("CodeModule.Lines").Lines(start, count);
  }
  std::string_view Line(std::int32_t line, std::string& buffer) override {
    // Shares its operation name with Lines, so one failure covers both ways of reading text. There
    // is no "CodeModule.Line" to set.
    return Checked("CodeModule.Lines").Line(line, buffer);
  }
  std::string ProcOfLine(std::int32_t line, ProcKind& kind) override {
    // With a failure set, the throw comes before the inner call and kind keeps the caller's value.
    return Checked("CodeModule.ProcOfLine").ProcOfLine(line, kind);
  }
  bool Find(const std::string& target, FindRange& range, bool wholeWord, bool matchCase,
            bool patternSearch) override {
    // As with ProcOfLine, range is left untouched when the failure is set.
    return Checked("CodeModule.Find").Find(target, range, wholeWord, matchCase, patternSearch);
  }
  std::shared_ptr<host::CodePane> CodePane() override {
    return Wrap(objects_, Checked("CodeModule.CodePane").CodePane());
  }
};

class FailingComponent : public Failing<VBComponent> {
 public:
  using Failing::Failing;
  std::string Name() override { return Checked("VBComponent.Name").Name(); }
  std::int32_t Type() override { return Checked("VBComponent.Type").Type(); }
  std::shared_ptr<host::CodeModule> CodeModule() override {
    return Wrap(objects_, Checked("VBComponent.CodeModule").CodeModule());
  }
};

class FailingComponents : public Failing<VBComponents> {
 public:
  using Failing::Failing;
  std::shared_ptr<VBComponent> Item(const std::string& name) override {
    // The check covers the lookup alone; a failure for "VBComponent.Name" shows only when the
    // returned component is asked for its name.
    return Wrap(objects_, Checked("VBComponents.Item").Item(name));
  }
  std::vector<std::shared_ptr<VBComponent>> Enumerate() override {
    std::vector<std::shared_ptr<VBComponent>> components =
        Checked("VBComponents.Enumerate").Enumerate();
    // Replaces the elements of the returned list, which is this method's own copy. The enumeration
    // fails as a whole or not at all, as the name is checked once before the loop.
    for (auto& component : components) {
      component = Wrap(objects_, component);
    }
    return components;
  }
};

class FailingProject : public Failing<VBProject> {
 public:
  using Failing::Failing;
  std::string Name() override { return Checked("VBProject.Name").Name(); }
  std::int32_t Type() override { return Checked("VBProject.Type").Type(); }
  std::shared_ptr<host::VBComponents> VBComponents() override {
    return Wrap(objects_, Checked("VBProject.VBComponents").VBComponents());
  }
  std::int32_t Protection() override { return Checked("VBProject.Protection").Protection(); }
};

// Raises its notifications with the wrappers of the projects that the inner collection's name.
class FailingProjects : public Failing<VBProjects> {
 public:
  // Written out instead of inherited because the wrapper has to subscribe to the inner collection
  // as soon as it exists.
  FailingProjects(Objects objects, std::shared_ptr<VBProjects> inner)
      : Failing(std::move(objects), std::move(inner)) {
    // Goes through inner_, as the parameter has been moved from. The handlers hold this, so their
    // subscriptions are kept in a member and cannot outlast the wrapper.
    relays_.push_back(inner_->ItemAdded().Subscribe(
        [this](const std::shared_ptr<VBProject>& p) { itemAdded_.Raise(Wrap(objects_, p)); }));
    relays_.push_back(inner_->ItemRemoved().Subscribe(
        [this](const std::shared_ptr<VBProject>& p) { itemRemoved_.Raise(Wrap(objects_, p)); }));
    relays_.push_back(inner_->ItemRenamed().Subscribe(
        [this](const std::shared_ptr<VBProject>& p, const std::string& oldName) {
          // Only the project is wrapped; the old name is plain text and passes unchanged.
          itemRenamed_.Raise(Wrap(objects_, p), oldName);
        }));
  }

  std::shared_ptr<VBProject> Item(const std::string& name) override {
    return Wrap(objects_, Checked("VBProjects.Item").Item(name));
  }
  std::vector<std::shared_ptr<VBProject>> Enumerate() override {
    std::vector<std::shared_ptr<VBProject>> projects = Checked("VBProjects.Enumerate").Enumerate();
    for (auto& project : projects) {
      project = Wrap(objects_, project);
    }
    return projects;
  }
  // Returns the wrapper's own signal, so that subscribers get wrapped projects. No operation is
  // checked here or in the relays: notifications still arrive while, say, "VBProjects.Item" is set
  // to fail.
  Signal<std::shared_ptr<VBProject>>& ItemAdded() override { return itemAdded_; }
  Signal<std::shared_ptr<VBProject>>& ItemRemoved() override { return itemRemoved_; }
  Signal<std::shared_ptr<VBProject>, std::string>& ItemRenamed() override { return itemRenamed_; }

 private:
  Signal<std::shared_ptr<VBProject>> itemAdded_;
  Signal<std::shared_ptr<VBProject>> itemRemoved_;
  Signal<std::shared_ptr<VBProject>, std::string> itemRenamed_;
  std::vector<Subscription> relays_;  // after the signals: they end first
};

class FailingAddins : public Failing<Addins> {
 public:
  using Failing::Failing;
  std::shared_ptr<AddIn> Item(const std::string& progId) override {
    // The add-in is returned without a wrapper, so no failure can be set for its own operations
    // through these classes.
    return Checked("Addins.Item").Item(progId);
  }
};

class FailingWindows : public Failing<Windows> {
 public:
  using Failing::Failing;
  std::shared_ptr<host::Window> CreateToolWindow(const std::shared_ptr<AddIn>& addIn,
                                                 const std::string& progId,
                                                 const std::string& caption,
                                                 const std::string& guidPosition,
                                                 std::shared_ptr<Object>& document) override {
    // Only the window is wrapped. The add-in goes in as received, which fits Addins.Item returning
    // it bare, and document comes back just as the inner call leaves it.
    return Wrap(objects_, Checked("Windows.CreateToolWindow")
                              .CreateToolWindow(addIn, progId, caption, guidPosition, document));
  }
};

class FailingControl : public Failing<CommandBarControl> {
 public:
  using Failing::Failing;
  void SetCaption(const std::string& caption) override {
    // The operation is named after the property, without "Set", as with "Window.Visible".
    Checked("CommandBarControl.Caption").SetCaption(caption);
  }
  void Delete() override { Checked("CommandBarControl.Delete").Delete(); }
};

class FailingControls : public Failing<CommandBarControls> {
 public:
  using Failing::Failing;
  std::shared_ptr<CommandBarControl> Add(std::int32_t type) override {
    // The new control comes back wrapped, so its caption and deletion can fail separately from its
    // creation. Events.CommandBarEvents takes the wrapper off again.
    return Wrap(objects_, Checked("CommandBarControls.Add").Add(type));
  }
};

class FailingBar : public Failing<CommandBar> {
 public:
  using Failing::Failing;
  std::shared_ptr<CommandBarControls> Controls() override {
    // Getting the controls has a name of its own, so it can fail after the bar itself has been
    // found.
    return Wrap(objects_, Checked("CommandBar.Controls").Controls());
  }
};

class FailingBars : public Failing<CommandBars> {
 public:
  using Failing::Failing;
  std::shared_ptr<CommandBar> Item(const std::string& name) override {
    // First step of the path from bar to controls to control, each with its own operation name, so
    // a test can stop the building of a menu at a chosen step.
    return Wrap(objects_, Checked("CommandBars.Item").Item(name));
  }
};

// Raises Click with the wrapper of the clicked control.
class FailingClicks : public Failing<CommandBarEvents> {
 public:
  FailingClicks(Objects objects, std::shared_ptr<CommandBarEvents> inner)
      : Failing(std::move(objects), std::move(inner)) {
    // Subscribes once, on construction, and passes each inner click on to the subscribers of
    // click_. The two flags are handed on from the references received, not from local copies.
    relay_ = inner_->Click().Subscribe([this](const std::shared_ptr<CommandBarControl>& control,
                                              bool& handled, bool& cancelDefault) {
      click_.Raise(Wrap(objects_, control), handled, cancelDefault);
    });
  }

  // Like the project signals, returned without a check; what can fail is getting the events
  // object, under "Events.CommandBarEvents".
  ClickSignal& Click() override { return click_; }

 private:
  ClickSignal click_;
  Subscription relay_;  // after the signal: it ends first
};

class FailingEvents : public Failing<Events> {
 public:
  using Failing::Failing;
  std::shared_ptr<host::CommandBarEvents> CommandBarEvents(
      const std::shared_ptr<CommandBarControl>& control) override {
    // Callers hold wrapped controls, but the inner IDE must be given the control it made itself,
    // so the wrapper is taken off on the way in. FailingClicks puts it back on when the click is
    // reported.
    return Wrap(objects_, Checked("Events.CommandBarEvents").CommandBarEvents(Unwrapped(control)));
  }
};

// The wrapper of inner as a FailingKind.
template <class FailingKind, class Kind>
std::shared_ptr<Kind> WrapAs(const Objects& objects, const std::shared_ptr<Kind>& inner) {
  // Kind is deduced from inner, so callers name only the wrapper class: WrapAs<FailingWindow> with
  // a Window pointer makes Kind Window. The lambda holds objects by reference and is therefore
  // valid only during this call.
  return objects->Wrap(inner, [&objects](const std::shared_ptr<Kind>& made) {
    return std::make_shared<FailingKind>(objects, made);
  });
}

// This and the following overloads only pair an interface with its wrapper class. A new kind of
// object needs a class, a declaration above the classes and an overload here.
std::shared_ptr<VBProjects> Wrap(const Objects& objects, const std::shared_ptr<VBProjects>& inner) {
  return WrapAs<FailingProjects>(objects, inner);
}

std::shared_ptr<VBProject> Wrap(const Objects& objects, const std::shared_ptr<VBProject>& inner) {
  return WrapAs<FailingProject>(objects, inner);
}

std::shared_ptr<VBComponents> Wrap(const Objects& objects,
                                   const std::shared_ptr<VBComponents>& inner) {
  return WrapAs<FailingComponents>(objects, inner);
}

std::shared_ptr<VBComponent> Wrap(const Objects& objects,
                                  const std::shared_ptr<VBComponent>& inner) {
  return WrapAs<FailingComponent>(objects, inner);
}

std::shared_ptr<CodeModule> Wrap(const Objects& objects, const std::shared_ptr<CodeModule>& inner) {
  return WrapAs<FailingCodeModule>(objects, inner);
}

std::shared_ptr<CodePane> Wrap(const Objects& objects, const std::shared_ptr<CodePane>& inner) {
  return WrapAs<FailingCodePane>(objects, inner);
}

std::shared_ptr<Window> Wrap(const Objects& objects, const std::shared_ptr<Window>& inner) {
  return WrapAs<FailingWindow>(objects, inner);
}

std::shared_ptr<Windows> Wrap(const Objects& objects, const std::shared_ptr<Windows>& inner) {
  return WrapAs<FailingWindows>(objects, inner);
}

std::shared_ptr<Addins> Wrap(const Objects& objects, const std::shared_ptr<Addins>& inner) {
  return WrapAs<FailingAddins>(objects, inner);
}

std::shared_ptr<CommandBars> Wrap(const Objects& objects,
                                  const std::shared_ptr<CommandBars>& inner) {
  return WrapAs<FailingBars>(objects, inner);
}

std::shared_ptr<CommandBar> Wrap(const Objects& objects, const std::shared_ptr<CommandBar>& inner) {
  return WrapAs<FailingBar>(objects, inner);
}

std::shared_ptr<CommandBarControls> Wrap(const Objects& objects,
                                         const std::shared_ptr<CommandBarControls>& inner) {
  return WrapAs<FailingControls>(objects, inner);
}

std::shared_ptr<CommandBarControl> Wrap(const Objects& objects,
                                        const std::shared_ptr<CommandBarControl>& inner) {
  return WrapAs<FailingControl>(objects, inner);
}

std::shared_ptr<Events> Wrap(const Objects& objects, const std::shared_ptr<Events>& inner) {
  return WrapAs<FailingEvents>(objects, inner);
}

// Making this wrapper already subscribes to the inner Click, before anyone has subscribed to the
// wrapper.
std::shared_ptr<CommandBarEvents> Wrap(const Objects& objects,
                                       const std::shared_ptr<CommandBarEvents>& inner) {
  return WrapAs<FailingClicks>(objects, inner);
}

}  // namespace

// Keeps the inner VBE only; the objects below it are wrapped when a getter is called.
FailingVbe::FailingVbe(std::shared_ptr<VBE> inner) : inner_(std::move(inner)) {}

// Does for the root what Failing::Checked does for the other wrappers, with the same order: the
// check first, then access to the inner object.
VBE& FailingVbe::Checked(std::string_view operation) const {
  objects_->Check(operation);
  return *inner_;
}

std::shared_ptr<VBProjects> FailingVbe::VBProjects() {
  // With a failure set for "VBProject.Name", this call and Item on its result still succeed; the
  // throw comes when the wrapped project is asked for its name.
  return Wrap(objects_, Checked("VBE.VBProjects").VBProjects());
}

std::shared_ptr<CommandBars> FailingVbe::CommandBars() {
  return Wrap(objects_, Checked("VBE.CommandBars").CommandBars());
}

std::shared_ptr<Windows> FailingVbe::Windows() {
  return Wrap(objects_, Checked("VBE.Windows").Windows());
}

std::shared_ptr<Events> FailingVbe::Events() {
  // Needed in wrapped form for clicks: the inner Events would be handed wrapped controls and would
  // report bare ones.
  return Wrap(objects_, Checked("VBE.Events").Events());
}

std::shared_ptr<Addins> FailingVbe::Addins() {
  return Wrap(objects_, Checked("VBE.Addins").Addins());
}

std::shared_ptr<Window> FailingVbe::MainWindow() {
  // A FailingWindow like those of code panes and tool windows, so failures set for "Window"
  // operations apply to the main window too.
  return Wrap(objects_, Checked("VBE.MainWindow").MainWindow());
}

std::shared_ptr<CodePane> FailingVbe::ActiveCodePane() {
  // Checked under its own name, apart from "CodeModule.CodePane", though both give a
  // FailingCodePane; failing one leaves the other way to a pane open.
  return Wrap(objects_, Checked("VBE.ActiveCodePane").ActiveCodePane());
}

}  // namespace tessaly::host::memory
