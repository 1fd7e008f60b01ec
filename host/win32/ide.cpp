#include "host/win32/ide.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "com/arguments.h"
#include "com/dispatch.h"
#include "com/event_sink.h"
#include "com/native_object.h"
#include "host/document_modules.h"
#include "ide/ide_h.h"
#include "ide/vba.h"

namespace tessaly::host::win32 {

DispatchObject::DispatchObject(com::ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {
  if (!dispatch_) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }
}

namespace {

// An object result of a property, wrapped as the kind asked for; nullptr for Nothing.
template <class Kind, class Wrap>
std::shared_ptr<Kind> OptionalObject(const com::Variant& value, Wrap&& wrap) {
  com::ComPtr<IDispatch> object = value.AsDispatch();
  if (!object) {
    return nullptr;
  }
  return ObjectAs<Kind>(object.Get(), wrap);
}

template <class Kind, class Wrap>
std::shared_ptr<Kind> RequiredObject(const com::Variant& value, Wrap&& wrap) {
  return ObjectAs<Kind>(com::RequireObject(value).Get(), wrap);
}

// The outgoing interfaces of the two hosts, the host's own first.
struct EventInterfaces {
  IID first;
  IID second;
};
EventInterfaces ProjectsEventsOf(HostKind host) {
  return host == HostKind::Vba
             ? EventInterfaces{ide::vba::kDispVBProjectsEvents, DIID__dispVBProjectsEvents}
             : EventInterfaces{DIID__dispVBProjectsEvents, ide::vba::kDispVBProjectsEvents};
}
EventInterfaces ClickEventsOf(HostKind host) {
  return host == HostKind::Vba ? EventInterfaces{ide::vba::kDispCommandBarControlEvents,
                                                 DIID__dispCommandBarControlEvents}
                               : EventInterfaces{DIID__dispCommandBarControlEvents,
                                                 ide::vba::kDispCommandBarControlEvents};
}

// Connects to the source's events through the host's interface, or the other host's where the
// source has only that one; "Type mismatch" when it has neither.
void ConnectEither(std::optional<com::EventConnection>& connection, IUnknown* source,
                   const EventInterfaces& events, const com::EventConnection::Handler& handler) {
  try {
    connection.emplace(source, events.first, handler);
  } catch (const base::Error&) {
    connection.emplace(source, events.second, handler);
  }
}

class Win32Object : public host::Object, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;
};

class Win32Window : public host::Window, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  void SetVisible(bool visible) override {
    com::PutProperty(Dispatch(), L"Visible", *com::Variant::Bool(visible).Get());
  }
  void SetFocus() override { com::CallMethod(Dispatch(), L"SetFocus"); }
  WindowHandle HWnd() override {
    // The IDE reports the handle as a Long; handles of 32-bit windows fit in it.
    const auto handle = static_cast<std::uint32_t>(com::GetProperty(Dispatch(), L"HWnd").AsInt32());
    return static_cast<WindowHandle>(handle);
  }
};

std::shared_ptr<host::CodeModule> WrapCodeModule(com::ComPtr<IDispatch> module);

class Win32CodePane : public host::CodePane, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  FindRange GetSelection() override {
    LONG startLine = 0;
    LONG startColumn = 0;
    LONG endLine = 0;
    LONG endColumn = 0;
    const com::Variant a = com::Variant::RefInt32(&startLine);
    const com::Variant b = com::Variant::RefInt32(&startColumn);
    const com::Variant c = com::Variant::RefInt32(&endLine);
    const com::Variant d = com::Variant::RefInt32(&endColumn);
    com::CallMethod(Dispatch(), L"GetSelection", {*a.Get(), *b.Get(), *c.Get(), *d.Get()});
    return FindRange{startLine, startColumn, endLine, endColumn};
  }
  std::shared_ptr<host::CodeModule> CodeModule() override {
    return RequiredObject<host::CodeModule>(com::GetProperty(Dispatch(), L"CodeModule"),
                                            &WrapCodeModule);
  }

  std::shared_ptr<host::Window> Window() override {
    return RequiredObject<host::Window>(com::GetProperty(Dispatch(), L"Window"), &WrapWindow);
  }
  void SetSelection(std::int32_t startLine, std::int32_t startColumn, std::int32_t endLine,
                    std::int32_t endColumn) override {
    com::CallMethod(Dispatch(), L"SetSelection",
                    {*com::Variant::Int32(startLine).Get(), *com::Variant::Int32(startColumn).Get(),
                     *com::Variant::Int32(endLine).Get(), *com::Variant::Int32(endColumn).Get()});
  }
};

std::shared_ptr<host::VBComponent> WrapComponent(com::ComPtr<IDispatch> component);
std::shared_ptr<host::CodePane> WrapCodePane(com::ComPtr<IDispatch> pane) {
  return std::make_shared<Win32CodePane>(std::move(pane));
}

class Win32CodeModule : public host::CodeModule, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  std::shared_ptr<host::VBComponent> Parent() override {
    return RequiredObject<host::VBComponent>(com::GetProperty(Dispatch(), L"Parent"),
                                             &WrapComponent);
  }
  std::int32_t CountOfLines() override {
    return com::GetProperty(Dispatch(), L"CountOfLines").AsInt32();
  }
  std::string Lines(std::int32_t start, std::int32_t count) override {
    return com::GetProperty(Dispatch(), L"Lines",
                            {*com::Variant::Int32(start).Get(), *com::Variant::Int32(count).Get()})
        .AsString();
  }
  std::string ProcOfLine(std::int32_t line, ProcKind& kind) override {
    LONG procKind = static_cast<LONG>(kind);
    const com::Variant lineArg = com::Variant::Int32(line);
    const com::Variant kindArg = com::Variant::RefInt32(&procKind);
    std::string name =
        com::GetProperty(Dispatch(), L"ProcOfLine", {*lineArg.Get(), *kindArg.Get()}).AsString();
    kind = static_cast<ProcKind>(procKind);
    return name;
  }
  bool Find(const std::string& target, FindRange& range, bool wholeWord, bool matchCase,
            bool patternSearch) override {
    LONG startLine = range.startLine;
    LONG startColumn = range.startColumn;
    LONG endLine = range.endLine;
    LONG endColumn = range.endColumn;
    const com::Variant text = com::Variant::String(target);
    const com::Variant a = com::Variant::RefInt32(&startLine);
    const com::Variant b = com::Variant::RefInt32(&startColumn);
    const com::Variant c = com::Variant::RefInt32(&endLine);
    const com::Variant d = com::Variant::RefInt32(&endColumn);
    const com::Variant whole = com::Variant::Bool(wholeWord);
    const com::Variant match = com::Variant::Bool(matchCase);
    const com::Variant pattern = com::Variant::Bool(patternSearch);
    const bool found = com::CallMethod(Dispatch(), L"Find",
                                       {*text.Get(), *a.Get(), *b.Get(), *c.Get(), *d.Get(),
                                        *whole.Get(), *match.Get(), *pattern.Get()})
                           .AsBool();
    range = FindRange{startLine, startColumn, endLine, endColumn};
    return found;
  }
  std::shared_ptr<host::CodePane> CodePane() override {
    return RequiredObject<host::CodePane>(com::GetProperty(Dispatch(), L"CodePane"), &WrapCodePane);
  }
};

std::shared_ptr<host::CodeModule> WrapCodeModule(com::ComPtr<IDispatch> module) {
  return std::make_shared<Win32CodeModule>(std::move(module));
}

class Win32Component : public host::VBComponent, public DispatchObject {
 public:
  // documentType: the number a VBA document module (type 100) of this project is read as.
  explicit Win32Component(com::ComPtr<IDispatch> component,
                          std::int32_t documentType = kOtherDocumentModule)
      : DispatchObject(std::move(component)), documentType_(documentType) {}

  std::string Name() override { return com::GetProperty(Dispatch(), L"Name").AsString(); }
  std::int32_t Type() override {
    const std::int32_t type = com::GetProperty(Dispatch(), L"Type").AsInt32();
    return type == kVbaDocumentModule ? documentType_ : type;
  }
  std::shared_ptr<host::CodeModule> CodeModule() override {
    return OptionalObject<host::CodeModule>(com::GetProperty(Dispatch(), L"CodeModule"),
                                            &WrapCodeModule);
  }

 private:
  std::int32_t documentType_;
};

std::shared_ptr<host::VBComponent> WrapComponent(com::ComPtr<IDispatch> component) {
  return std::make_shared<Win32Component>(std::move(component));
}

class Win32Components : public host::VBComponents, public DispatchObject {
 public:
  Win32Components(com::ComPtr<IDispatch> components, std::int32_t documentType)
      : DispatchObject(std::move(components)), documentType_(documentType) {}

  std::shared_ptr<host::VBComponent> Item(const std::string& name) override {
    return RequiredObject<host::VBComponent>(
        com::GetProperty(Dispatch(), L"Item", {*com::Variant::String(name).Get()}),
        [this](com::ComPtr<IDispatch> c) { return Wrap(std::move(c)); });
  }
  std::vector<std::shared_ptr<host::VBComponent>> Enumerate() override {
    std::vector<std::shared_ptr<host::VBComponent>> components;
    for (const com::Variant& item : com::EnumerateCollection(Dispatch())) {
      components.push_back(RequiredObject<host::VBComponent>(
          item, [this](com::ComPtr<IDispatch> c) { return Wrap(std::move(c)); }));
    }
    return components;
  }

 private:
  std::shared_ptr<host::VBComponent> Wrap(com::ComPtr<IDispatch> component) const {
    return std::make_shared<Win32Component>(std::move(component), documentType_);
  }

  std::int32_t documentType_;
};

// A project as the host names it: in the VB6 IDE by its own name; in VBA by the name the
// collection gave it, told apart from the others by its document (see ProjectNames).
class Win32Project : public host::VBProject, public DispatchObject {
 public:
  struct InVba {
    std::string name;
    std::int32_t documentType = kOtherDocumentModule;
  };

  explicit Win32Project(com::ComPtr<IDispatch> project, std::optional<InVba> vba = std::nullopt)
      : DispatchObject(std::move(project)), vba_(std::move(vba)) {}

  std::string Name() override {
    return vba_ ? vba_->name : com::GetProperty(Dispatch(), L"Name").AsString();
  }
  std::int32_t Type() override { return com::GetProperty(Dispatch(), L"Type").AsInt32(); }
  std::shared_ptr<host::VBComponents> VBComponents() override {
    const std::int32_t documentType = vba_ ? vba_->documentType : kOtherDocumentModule;
    return RequiredObject<host::VBComponents>(
        com::GetProperty(Dispatch(), L"VBComponents"), [&](com::ComPtr<IDispatch> components) {
          return std::make_shared<Win32Components>(std::move(components), documentType);
        });
  }
  std::int32_t Protection() override {
    return vba_ ? com::GetProperty(Dispatch(), L"Protection").AsInt32() : kProtectionNone;
  }

 private:
  std::optional<InVba> vba_;
};

std::shared_ptr<host::VBProject> WrapProject(com::ComPtr<IDispatch> project) {
  return std::make_shared<Win32Project>(std::move(project));
}

// VBA's projects as named for the result tree: each by its own name and its document's file name,
// "VBAProject (Book1.xlsm)", as the editor's explorer and tessaly-find show them; by the whole
// path where that name is taken already; by the name alone for a document never saved (which
// has no file name); with a number where even that is taken.
class ProjectNames {
 public:
  Win32Project::InVba Next(IDispatch* project) {
    const std::string own = com::GetProperty(project, L"Name").AsString();
    std::string path;
    try {
      path = com::GetProperty(project, L"FileName").AsString();
    } catch (const base::Error&) {
      // A new document has no file yet; the editor then reports an error.
    }
    const std::size_t slash = path.find_last_of("\\/");
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = fileName.empty() ? own : own + " (" + fileName + ")";
    if (Taken(name) && !path.empty()) {
      std::string windowsPath = path;
      std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
      name = own + " (" + windowsPath + ")";
    }
    for (int number = 2; Taken(name); ++number) {
      name = own + " (" + (fileName.empty() ? std::string() : fileName + " ") + "#" +
             std::to_string(number) + ")";
    }
    used_.push_back(name);
    return {std::move(name), DocumentModuleTypeOf(fileName)};
  }

 private:
  bool Taken(const std::string& name) const {
    return std::find(used_.begin(), used_.end(), name) != used_.end();
  }

  std::vector<std::string> used_;
};

class Win32Projects : public host::VBProjects, public DispatchObject {
 public:
  Win32Projects(com::ComPtr<IDispatch> projects, HostKind host)
      : DispatchObject(std::move(projects)), host_(host) {
    // A collection without connection points (not the IDE's) still enumerates; it just never
    // raises the three notifications. VBA's editor raises no project events through its Events
    // object: the collection's own connection point is the only way there.
    try {
      ConnectEither(events_, Dispatch(), ProjectsEventsOf(host_),
                    [this](DISPID id, DISPPARAMS& params) { OnEvent(id, params); });
    } catch (const base::Error&) {
    }
  }

  std::shared_ptr<host::VBProject> Item(const std::string& name) override {
    if (host_ == HostKind::Vba) {
      // By the name the tree knows: the collection's Item would give the first "VBAProject".
      for (auto& project : Enumerate()) {
        if (project->Name() == name) {
          return project;
        }
      }
      throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
    }
    return RequiredObject<host::VBProject>(
        com::GetProperty(Dispatch(), L"Item", {*com::Variant::String(name).Get()}), &WrapProject);
  }
  std::vector<std::shared_ptr<host::VBProject>> Enumerate() override {
    std::vector<std::shared_ptr<host::VBProject>> projects;
    ProjectNames names;
    for (const com::Variant& item : com::EnumerateCollection(Dispatch())) {
      if (host_ == HostKind::Vba) {
        projects.push_back(RequiredObject<host::VBProject>(item, [&](com::ComPtr<IDispatch> p) {
          Win32Project::InVba vba = names.Next(p.Get());
          return std::make_shared<Win32Project>(std::move(p), std::move(vba));
        }));
      } else {
        projects.push_back(RequiredObject<host::VBProject>(item, &WrapProject));
      }
    }
    return projects;
  }
  Signal<std::shared_ptr<host::VBProject>>& ItemAdded() override { return itemAdded_; }
  Signal<std::shared_ptr<host::VBProject>>& ItemRemoved() override { return itemRemoved_; }
  Signal<std::shared_ptr<host::VBProject>, std::string>& ItemRenamed() override {
    return itemRenamed_;
  }

 private:
  static std::shared_ptr<host::VBProject> ProjectArgument(DISPPARAMS& params) {
    return OptionalObject<host::VBProject>(com::Dereferenced(com::ArgumentAt(params, 0)),
                                           &WrapProject);
  }

  void OnEvent(DISPID id, DISPPARAMS& params) {
    switch (id) {
      case 1:
        itemAdded_.Raise(ProjectArgument(params));
        break;
      case 2:
        itemRemoved_.Raise(ProjectArgument(params));
        break;
      case 3: {
        const com::Variant oldName = com::Dereferenced(com::ArgumentAt(params, 1));
        itemRenamed_.Raise(ProjectArgument(params), oldName.AsString());
        break;
      }
      default:
        break;  // ItemActivated and anything newer: not used
    }
  }

  Signal<std::shared_ptr<host::VBProject>> itemAdded_;
  Signal<std::shared_ptr<host::VBProject>> itemRemoved_;
  Signal<std::shared_ptr<host::VBProject>, std::string> itemRenamed_;
  HostKind host_;
  // Last: the connection ends before the signals go.
  std::optional<com::EventConnection> events_;
};

class Win32AddIn : public host::AddIn, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;
};

std::shared_ptr<host::AddIn> WrapAddIn(com::ComPtr<IDispatch> addIn) {
  return std::make_shared<Win32AddIn>(std::move(addIn));
}

class Win32Addins : public host::Addins, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  std::shared_ptr<host::AddIn> Item(const std::string& progId) override {
    return RequiredObject<host::AddIn>(
        com::GetProperty(Dispatch(), L"Item", {*com::Variant::String(progId).Get()}), &WrapAddIn);
  }
};

class Win32Windows : public host::Windows, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  std::shared_ptr<host::Window> CreateToolWindow(const std::shared_ptr<host::AddIn>& addIn,
                                                 const std::string& progId,
                                                 const std::string& caption,
                                                 const std::string& guidPosition,
                                                 std::shared_ptr<host::Object>& document) override {
    const com::ComPtr<IDispatch> addInObject = DispatchOf(addIn);
    // DocObj is only an out value for the IDE; a document whose COM object is gone goes as
    // Nothing.
    com::ComPtr<IDispatch> documentObject;
    try {
      documentObject = DispatchOf(document);
    } catch (const base::Error&) {
    }
    const com::Variant addInArg = com::Variant::Dispatch(addInObject.Get());
    const com::Variant progIdArg = com::Variant::String(progId);
    const com::Variant captionArg = com::Variant::String(caption);
    const com::Variant guidArg = com::Variant::String(guidPosition);
    // DocObj is in and out: the IDE replaces the reference with the new document.
    IDispatch* documentRef = documentObject.Detach();
    const com::Variant documentArg = com::Variant::RefDispatch(&documentRef);
    com::Variant window;
    try {
      window = com::CallMethod(Dispatch(), L"CreateToolWindow",
                               {*addInArg.Get(), *progIdArg.Get(), *captionArg.Get(),
                                *guidArg.Get(), *documentArg.Get()});
    } catch (...) {
      documentObject = com::AdoptReference(documentRef);
      throw;
    }
    documentObject = com::AdoptReference(documentRef);
    std::shared_ptr<host::Window> created = RequiredObject<host::Window>(window, &WrapWindow);
    document = ObjectOf(documentObject.Get());
    return created;
  }
};

class Win32CommandBarControl : public host::CommandBarControl, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  void SetCaption(const std::string& caption) override {
    com::PutProperty(Dispatch(), L"Caption", *com::Variant::String(caption).Get());
  }
  void Delete() override { com::CallMethod(Dispatch(), L"Delete"); }
};

class Win32CommandBarControls : public host::CommandBarControls, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  std::shared_ptr<host::CommandBarControl> Add(std::int32_t type) override {
    return RequiredObject<host::CommandBarControl>(
        com::CallMethod(Dispatch(), L"Add", {*com::Variant::Int32(type).Get()}),
        &WrapCommandBarControl);
  }
};

std::shared_ptr<host::CommandBarControls> WrapControls(com::ComPtr<IDispatch> controls) {
  return std::make_shared<Win32CommandBarControls>(std::move(controls));
}

class Win32CommandBar : public host::CommandBar, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  std::shared_ptr<host::CommandBarControls> Controls() override {
    return RequiredObject<host::CommandBarControls>(com::GetProperty(Dispatch(), L"Controls"),
                                                    &WrapControls);
  }
};

std::shared_ptr<host::CommandBar> WrapCommandBar(com::ComPtr<IDispatch> bar) {
  return std::make_shared<Win32CommandBar>(std::move(bar));
}

class Win32CommandBars : public host::CommandBars, public DispatchObject {
 public:
  using DispatchObject::DispatchObject;

  std::shared_ptr<host::CommandBar> Item(const std::string& name) override {
    return OptionalObject<host::CommandBar>(
        com::GetProperty(Dispatch(), L"Item", {*com::Variant::String(name).Get()}),
        &WrapCommandBar);
  }
};

class Win32CommandBarEvents : public host::CommandBarEvents, public DispatchObject {
 public:
  Win32CommandBarEvents(com::ComPtr<IDispatch> source, HostKind host)
      : DispatchObject(std::move(source)) {
    ConnectEither(events_, Dispatch(), ClickEventsOf(host),
                  [this](DISPID id, DISPPARAMS& params) { OnEvent(id, params); });
  }

  ClickSignal& Click() override { return click_; }

 private:
  // Click(CommandBarControl, handled, CancelDefault): the two flags by reference.
  void OnEvent(DISPID id, DISPPARAMS& params) {
    if (id != 1) {
      return;
    }
    const com::Variant control = com::Dereferenced(com::ArgumentAt(params, 0));
    VARIANT& handledArg = com::ArgumentAt(params, 1);
    VARIANT& cancelArg = com::ArgumentAt(params, 2);
    bool handled = com::Dereferenced(handledArg).AsBool();
    bool cancelDefault = com::Dereferenced(cancelArg).AsBool();
    click_.Raise(OptionalObject<host::CommandBarControl>(control, &WrapCommandBarControl), handled,
                 cancelDefault);
    WriteFlag(handledArg, handled);
    WriteFlag(cancelArg, cancelDefault);
  }
  // The flags go back where the source passed them by reference; flags passed by value stay.
  static void WriteFlag(VARIANT& flag, bool value) {
    if (V_VT(&flag) == (VT_BYREF | VT_BOOL) || V_VT(&flag) == (VT_BYREF | VT_VARIANT)) {
      com::WriteByReference(flag, com::Variant::Bool(value));
    }
  }

  ClickSignal click_;
  // Last: the connection ends before the signal goes.
  std::optional<com::EventConnection> events_;
};

class Win32Events : public host::Events, public DispatchObject {
 public:
  Win32Events(com::ComPtr<IDispatch> events, HostKind host)
      : DispatchObject(std::move(events)), host_(host) {}

  std::shared_ptr<host::CommandBarEvents> CommandBarEvents(
      const std::shared_ptr<host::CommandBarControl>& control) override {
    const com::Variant controlArg = com::Variant::Dispatch(DispatchOf(control).Get());
    return RequiredObject<host::CommandBarEvents>(
        com::GetProperty(Dispatch(), L"CommandBarEvents", {*controlArg.Get()}),
        [this](com::ComPtr<IDispatch> source) {
          return std::make_shared<Win32CommandBarEvents>(std::move(source), host_);
        });
  }

 private:
  HostKind host_;
};

class Win32Vbe : public host::VBE, public DispatchObject {
 public:
  explicit Win32Vbe(com::ComPtr<IDispatch> vbe)
      : DispatchObject(std::move(vbe)), host_(HostKindOf(Dispatch(), ide::vba::kVBE)) {}

  HostKind Host() const { return host_; }

  std::shared_ptr<host::VBProjects> VBProjects() override {
    return RequiredObject<host::VBProjects>(
        com::GetProperty(Dispatch(), L"VBProjects"), [this](com::ComPtr<IDispatch> projects) {
          return std::make_shared<Win32Projects>(std::move(projects), host_);
        });
  }
  std::shared_ptr<host::CommandBars> CommandBars() override {
    return RequiredObject<host::CommandBars>(com::GetProperty(Dispatch(), L"CommandBars"),
                                             &WrapBars);
  }
  std::shared_ptr<host::Windows> Windows() override {
    return RequiredObject<host::Windows>(com::GetProperty(Dispatch(), L"Windows"), &WrapWindows);
  }
  std::shared_ptr<host::Events> Events() override {
    return RequiredObject<host::Events>(
        com::GetProperty(Dispatch(), L"Events"), [this](com::ComPtr<IDispatch> events) {
          return std::make_shared<Win32Events>(std::move(events), host_);
        });
  }
  std::shared_ptr<host::Addins> Addins() override {
    return RequiredObject<host::Addins>(com::GetProperty(Dispatch(), L"Addins"), &WrapAddins);
  }
  std::shared_ptr<host::Window> MainWindow() override {
    return RequiredObject<host::Window>(com::GetProperty(Dispatch(), L"MainWindow"), &WrapWindow);
  }
  std::shared_ptr<host::CodePane> ActiveCodePane() override {
    return OptionalObject<host::CodePane>(com::GetProperty(Dispatch(), L"ActiveCodePane"),
                                          &WrapCodePane);
  }

 private:
  static std::shared_ptr<host::CommandBars> WrapBars(com::ComPtr<IDispatch> bars) {
    return std::make_shared<Win32CommandBars>(std::move(bars));
  }
  static std::shared_ptr<host::Windows> WrapWindows(com::ComPtr<IDispatch> windows) {
    return std::make_shared<Win32Windows>(std::move(windows));
  }
  static std::shared_ptr<host::Addins> WrapAddins(com::ComPtr<IDispatch> addins) {
    return std::make_shared<Win32Addins>(std::move(addins));
  }

  HostKind host_;
};

}  // namespace

HostKind HostKindOf(IDispatch* object, REFIID vbaIid) {
  com::ComPtr<IUnknown> vba;
  if (object != nullptr &&
      SUCCEEDED(object->QueryInterface(vbaIid, reinterpret_cast<void**>(vba.GetAddressOf())))) {
    return HostKind::Vba;
  }
  return HostKind::VisualBasic6;
}

std::shared_ptr<host::VBE> WrapVbe(com::ComPtr<IDispatch> vbe) {
  return std::make_shared<Win32Vbe>(std::move(vbe));
}

HostKind HostKindOfVbe(const host::VBE& vbe) {
  const auto* wrapper = dynamic_cast<const Win32Vbe*>(&vbe);
  return wrapper != nullptr ? wrapper->Host() : HostKind::VisualBasic6;
}

std::shared_ptr<host::Window> WrapWindow(com::ComPtr<IDispatch> window) {
  return std::make_shared<Win32Window>(std::move(window));
}

std::shared_ptr<host::VBProjects> WrapProjects(com::ComPtr<IDispatch> projects) {
  const HostKind host = HostKindOf(projects.Get(), ide::vba::kVBProjects);
  return std::make_shared<Win32Projects>(std::move(projects), host);
}

std::shared_ptr<host::CommandBarEvents> WrapCommandBarEvents(com::ComPtr<IDispatch> source) {
  return std::make_shared<Win32CommandBarEvents>(std::move(source), HostKind::VisualBasic6);
}

std::shared_ptr<host::CommandBarControl> WrapCommandBarControl(com::ComPtr<IDispatch> control) {
  return std::make_shared<Win32CommandBarControl>(std::move(control));
}

std::shared_ptr<host::Object> ObjectOf(IDispatch* dispatch) {
  return ObjectAs<host::Object>(dispatch, [](com::ComPtr<IDispatch> object) {
    return std::shared_ptr<host::Object>(std::make_shared<Win32Object>(std::move(object)));
  });
}

com::ComPtr<IDispatch> DispatchOf(const std::shared_ptr<host::Object>& object) {
  if (!object) {
    return nullptr;
  }
  if (const auto* wrapper = dynamic_cast<const DispatchObject*>(object.get())) {
    return com::ComPtr<IDispatch>(wrapper->Dispatch());
  }
  if (const auto* native = dynamic_cast<const com::ComIdentity*>(object.get())) {
    if (com::ComPtr<IDispatch> com = native->ComObject()) {
      return com;
    }
  }
  throw base::Error(base::ErrorCode::kTypeMismatch);
}

}  // namespace tessaly::host::win32
