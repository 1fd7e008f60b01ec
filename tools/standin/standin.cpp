#include "tools/standin/standin.h"

#include <utility>
#include <vector>

#include "base/error.h"
#include "com/errors.h"
#include "com/unicode.h"
#include "ide/ide_h.h"
#include "ide/vba.h"
#include "tools/standin/automation.h"

namespace tessaly::standin {

namespace {

using namespace host::memory;  // NOLINT(google-build-using-namespace): the models of every object

// A document made from a COM class: the in-memory IDE holds it as this object.
class ComDocument : public host::Object {
 public:
  explicit ComDocument(com::ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
  const com::ComPtr<IDispatch>& Dispatch() const { return dispatch_; }

 private:
  com::ComPtr<IDispatch> dispatch_;
};

com::Variant Object(const com::ComPtr<IDispatch>& object) {
  return com::Variant::Dispatch(object.Get());
}

// The in-memory object behind an argument of one of the stand-in's objects; "Type mismatch" for
// anything else (and nullptr for Nothing).
template <class Kind>
std::shared_ptr<Kind> ModelArgument(const com::Variant& argument) {
  com::ComPtr<IUnknown> object = argument.AsUnknown();
  if (!object) {
    return nullptr;
  }
  auto model = std::dynamic_pointer_cast<Kind>(ModelOf(object.Get()));
  if (!model) {
    throw base::Error(base::ErrorCode::kTypeMismatch);
  }
  return model;
}

Member Get(std::wstring name, std::function<com::Variant(Call&)> read) {
  return {std::move(name), [read = std::move(read)](Call& call) {
            if (call.IsPut()) {
              throw base::Error(base::ErrorCode::kReadOnlyProperty);
            }
            call.Return(read(call));
          }};
}

Member Method(std::wstring name, std::function<void(Call&)> run) {
  return {std::move(name), std::move(run)};
}

// For Each over a collection: an enumerator over the items as they are when it starts.
Member NewEnum(std::function<std::vector<com::ComPtr<IDispatch>>()> items) {
  return Get(L"_NewEnum", [items = std::move(items)](Call&) {
    com::Variant result;
    V_VT(result.Get()) = VT_UNKNOWN;
    V_UNKNOWN(result.Get()) = MakeEnumerator(items()).Detach();
    return result;
  });
}

bool IsVba(Dialect dialect) {
  return dialect == Dialect::Vba;
}

// The object, answering in VBA's dialect also for VBA's identifier of its interface.
com::ComPtr<IDispatch> Answering(com::ComPtr<IDispatch> object, Dialect dialect, const IID& vba) {
  if (object && IsVba(dialect)) {
    static_cast<AutomationObject*>(object.Get())->AnswerAs(vba);
  }
  return object;
}

// VBA numbers every document module 100; the in-memory IDE tells their applications apart.
std::int32_t ComponentTypeIn(Dialect dialect, std::int32_t type) {
  const bool document = type == host::kExcelDocumentModule || type == host::kWordDocumentModule ||
                        type == host::kPowerPointDocumentModule ||
                        type == host::kOtherDocumentModule;
  return IsVba(dialect) && document ? host::kVbaDocumentModule : type;
}

com::ComPtr<IDispatch> MakeWindow(const std::shared_ptr<host::Window>& window, Dialect dialect);
com::ComPtr<IDispatch> MakeComponent(const std::shared_ptr<host::VBComponent>& component,
                                     Dialect dialect);

com::ComPtr<IDispatch> MakeWindow(const std::shared_ptr<host::Window>& window, Dialect dialect) {
  if (!window) {
    return nullptr;
  }
  auto memory = EmulatedAs<MemoryWindow>(window);
  return Answering(
      MakeObject(window,
                 {Member{L"Visible",
                         [window, memory](Call& call) {
                           if (call.IsPut()) {
                             window->SetVisible(call.PutValue().AsBool());
                           } else {
                             call.Return(com::Variant::Bool(memory && memory->IsVisible()));
                           }
                         }},
                  Method(L"SetFocus", [window](Call&) { window->SetFocus(); }),
                  Get(L"HWnd",
                      [window](Call&) {
                        return com::Variant::Int32(static_cast<std::int32_t>(window->HWnd()));
                      }),
                  Get(L"Caption",
                      [memory](Call&) {
                        return com::Variant::String(memory ? memory->Caption() : std::string());
                      })}),
      dialect, ide::vba::kWindow);
}

com::ComPtr<IDispatch> MakeCodeModule(const std::shared_ptr<host::CodeModule>& module,
                                      Dialect dialect);

com::ComPtr<IDispatch> MakeCodePane(const std::shared_ptr<host::CodePane>& pane, Dialect dialect) {
  if (!pane) {
    return nullptr;
  }
  return Answering(
      MakeObject(
          pane, {Get(L"Window", [pane, dialect](
                                    Call&) { return Object(MakeWindow(pane->Window(), dialect)); }),
                 Method(L"SetSelection",
                        [pane](Call& call) {
                          pane->SetSelection(call.Arg(0).AsInt32(), call.Arg(1).AsInt32(),
                                             call.Arg(2).AsInt32(), call.Arg(3).AsInt32());
                        }),
                 // GetSelection(StartLine, StartColumn, EndLine, EndColumn), all by reference.
                 Method(L"GetSelection",
                        [pane](Call& call) {
                          const host::FindRange at = pane->GetSelection();
                          call.SetRef(0, com::Variant::Int32(at.startLine));
                          call.SetRef(1, com::Variant::Int32(at.startColumn));
                          call.SetRef(2, com::Variant::Int32(at.endLine));
                          call.SetRef(3, com::Variant::Int32(at.endColumn));
                        }),
                 Get(L"CodeModule",
                     [pane, dialect](Call&) {
                       return Object(MakeCodeModule(pane->CodeModule(), dialect));
                     })}),
      dialect, ide::vba::kCodePane);
}

bool OptionalBool(const Call& call, UINT index) {
  return call.Has(index) && call.Arg(index).AsBool();
}

com::ComPtr<IDispatch> MakeCodeModule(const std::shared_ptr<host::CodeModule>& module,
                                      Dialect dialect) {
  if (!module) {
    return nullptr;
  }
  return Answering(
      MakeObject(
          module,
          {Get(L"Parent", [module, dialect](
                              Call&) { return Object(MakeComponent(module->Parent(), dialect)); }),
           Get(L"Lines",
               [module](Call& call) {
                 return com::Variant::String(
                     module->Lines(call.Arg(0).AsInt32(), call.Arg(1).AsInt32()));
               }),
           Get(L"ProcOfLine",
               [module](Call& call) {
                 host::ProcKind kind = static_cast<host::ProcKind>(call.Arg(1).AsInt32());
                 std::string name = module->ProcOfLine(call.Arg(0).AsInt32(), kind);
                 call.SetRef(1, com::Variant::Int32(static_cast<std::int32_t>(kind)));
                 return com::Variant::String(name);
               }),
           Method(L"Find",
                  [module](Call& call) {
                    host::FindRange range{call.Arg(1).AsInt32(), call.Arg(2).AsInt32(),
                                          call.Arg(3).AsInt32(), call.Arg(4).AsInt32()};
                    const bool found =
                        module->Find(call.Arg(0).AsString(), range, OptionalBool(call, 5),
                                     OptionalBool(call, 6), OptionalBool(call, 7));
                    if (found) {
                      call.SetRef(1, com::Variant::Int32(range.startLine));
                      call.SetRef(2, com::Variant::Int32(range.startColumn));
                      call.SetRef(3, com::Variant::Int32(range.endLine));
                      call.SetRef(4, com::Variant::Int32(range.endColumn));
                    }
                    call.Return(com::Variant::Bool(found));
                  }),
           Get(L"CodePane",
               [module, dialect](Call&) {
                 return Object(MakeCodePane(module->CodePane(), dialect));
               }),
           Get(L"CountOfLines",
               [module](Call&) { return com::Variant::Int32(module->CountOfLines()); })}),
      dialect, ide::vba::kCodeModule);
}

com::ComPtr<IDispatch> MakeComponent(const std::shared_ptr<host::VBComponent>& component,
                                     Dialect dialect) {
  return Answering(
      MakeObject(
          component,
          {Get(L"Name", [component](Call&) { return com::Variant::String(component->Name()); }),
           Get(L"Type",
               [component, dialect](Call&) {
                 return com::Variant::Int32(ComponentTypeIn(dialect, component->Type()));
               }),
           Get(L"CodeModule",
               [component, dialect](Call&) {
                 return Object(MakeCodeModule(component->CodeModule(), dialect));
               })}),
      dialect, ide::vba::kVBComponent);
}

// Item(index): a name, or a 1-based position as the IDE's collections take it.
template <class Item>
std::shared_ptr<Item> ItemOf(
    const com::Variant& index, const std::vector<std::shared_ptr<Item>>& all,
    const std::function<std::shared_ptr<Item>(const std::string&)>& byName) {
  if (index.Type() == VT_BSTR) {
    return byName(index.AsString());
  }
  const std::int32_t position = index.AsInt32();
  if (position < 1 || static_cast<std::size_t>(position) > all.size()) {
    throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
  }
  return all[static_cast<std::size_t>(position) - 1];
}

// VBA's component collection is a source of _dispVBComponentsEvents (the stand-in fires none).
com::ComPtr<IDispatch> MakeComponents(const std::shared_ptr<host::VBComponents>& components,
                                      Dialect dialect) {
  auto enumerate = [components, dialect] {
    std::vector<com::ComPtr<IDispatch>> items;
    for (const auto& component : components->Enumerate()) {
      items.push_back(MakeComponent(component, dialect));
    }
    return items;
  };
  return Answering(
      MakeObject(components,
                 {Get(L"Item",
                      [components, dialect](Call& call) {
                        return Object(MakeComponent(
                            ItemOf<host::VBComponent>(
                                call.Arg(0), components->Enumerate(),
                                [&](const std::string& name) { return components->Item(name); }),
                            dialect));
                      }),
                  Get(L"Count",
                      [components](Call&) {
                        return com::Variant::Int32(
                            static_cast<std::int32_t>(components->Enumerate().size()));
                      }),
                  NewEnum(enumerate)},
                 IsVba(dialect) ? std::vector<IID>{ide::vba::kDispVBComponentsEvents}
                                : std::vector<IID>{}),
      dialect, ide::vba::kVBComponents);
}

// A project's name in VBA: a document's by the VBA project's own name, which documents share.
std::string VbaNameOf(const std::shared_ptr<host::VBProject>& project) {
  const auto memory = EmulatedAs<MemoryProject>(project);
  return memory && memory->OfDocument() ? memory->OfDocument()->projectName : project->Name();
}

// Item by name: in VBA by the VBA project's own name, the first of the projects that share it.
std::shared_ptr<host::VBProject> ProjectNamed(host::VBProjects& projects, const std::string& name,
                                              Dialect dialect) {
  if (!IsVba(dialect)) {
    return projects.Item(name);
  }
  for (auto& project : projects.Enumerate()) {
    if (VbaNameOf(project) == name) {
      return project;
    }
  }
  throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
}

com::ComPtr<IDispatch> MakeProject(const std::shared_ptr<host::VBProject>& project,
                                   Dialect dialect) {
  if (!project) {
    return nullptr;
  }
  std::vector<Member> members = {
      Get(L"Type", [project](Call&) { return com::Variant::Int32(project->Type()); }),
      Get(L"VBComponents", [project, dialect](Call&) {
        return Object(MakeComponents(project->VBComponents(), dialect));
      })};
  if (IsVba(dialect)) {
    // A document's project by the VBA project's own name, as the editor reports it; its
    // document's path as FileName (empty for a project of no document).
    auto memory = EmulatedAs<MemoryProject>(project);
    members.push_back(
        Get(L"Name", [project](Call&) { return com::Variant::String(VbaNameOf(project)); }));
    members.push_back(Get(L"FileName", [memory](Call&) {
      return com::Variant::String(memory && memory->OfDocument() ? memory->OfDocument()->path
                                                                 : std::string());
    }));
    members.push_back(Get(L"Protection",
                          [project](Call&) { return com::Variant::Int32(project->Protection()); }));
    members.push_back(Get(L"Mode", [](Call&) { return com::Variant::Int32(0); }));  // design
    members.push_back(Get(L"Saved", [](Call&) { return com::Variant::Bool(true); }));
  } else {
    members.push_back(
        Get(L"Name", [project](Call&) { return com::Variant::String(project->Name()); }));
  }
  return Answering(MakeObject(project, std::move(members)), dialect, ide::vba::kVBProject);
}

// The subscriptions to in-memory notifications that an event source forwards to its sinks.
struct Subscriptions {
  std::vector<host::Subscription> list;
};

// The project collection fires ItemAdded (1), ItemRemoved (2) and ItemRenamed (3), through the
// VB6 IDE's dispinterface or VBA's.
com::ComPtr<IDispatch> MakeProjects(const std::shared_ptr<host::VBProjects>& projects,
                                    Dialect dialect) {
  auto enumerate = [projects, dialect] {
    std::vector<com::ComPtr<IDispatch>> items;
    for (const auto& project : projects->Enumerate()) {
      items.push_back(MakeProject(project, dialect));
    }
    return items;
  };
  const IID events = IsVba(dialect) ? ide::vba::kDispVBProjectsEvents : DIID__dispVBProjectsEvents;
  com::ComPtr<AutomationObject> source = MakeEventSource(
      projects,
      {Get(L"Item",
           [projects, dialect](Call& call) {
             return Object(MakeProject(ItemOf<host::VBProject>(call.Arg(0), projects->Enumerate(),
                                                               [&](const std::string& n) {
                                                                 return ProjectNamed(*projects, n,
                                                                                     dialect);
                                                               }),
                                       dialect));
           }),
       Get(L"Count",
           [projects](Call&) {
             return com::Variant::Int32(static_cast<std::int32_t>(projects->Enumerate().size()));
           }),
       NewEnum(enumerate)},
      {events});
  if (IsVba(dialect)) {
    source->AnswerAs(ide::vba::kVBProjects);
  }
  // The in-memory collection's notifications, fired to the sinks for as long as this object
  // lives: the subscriptions end with it.
  AutomationObject* raw = source.Get();
  auto holder = std::make_shared<Subscriptions>();
  auto fire = [raw, events](DISPID id, std::vector<VARIANT> args) {
    raw->Fire(events, id, std::move(args));
  };
  holder->list.push_back(projects->ItemAdded().Subscribe([fire, dialect](auto project) {
    const com::Variant arg = Object(MakeProject(project, dialect));
    fire(1, {*arg.Get()});
  }));
  holder->list.push_back(projects->ItemRemoved().Subscribe([fire, dialect](auto project) {
    const com::Variant arg = Object(MakeProject(project, dialect));
    fire(2, {*arg.Get()});
  }));
  holder->list.push_back(
      projects->ItemRenamed().Subscribe([fire, dialect](auto project, const std::string& oldName) {
        const com::Variant arg = Object(MakeProject(project, dialect));
        const com::Variant name = com::Variant::String(oldName);
        fire(3, {*arg.Get(), *name.Get()});
      }));
  source->KeepWhileAlive(holder);
  return com::ComPtr<IDispatch>(static_cast<IDispatch*>(source.Get()));
}

com::ComPtr<IDispatch> MakeAddIn(const std::shared_ptr<host::AddIn>& addIn, Dialect dialect) {
  auto memory = EmulatedAs<MemoryAddIn>(addIn);
  return Answering(MakeObject(addIn, {Get(L"ProgId",
                                          [memory](Call&) {
                                            return com::Variant::String(memory ? memory->ProgId()
                                                                               : std::string());
                                          })}),
                   dialect, ide::vba::kAddIn);
}

com::ComPtr<IDispatch> MakeAddins(const std::shared_ptr<host::Addins>& addins, Dialect dialect) {
  return Answering(MakeObject(addins, {Get(L"Item",
                                           [addins, dialect](Call& call) {
                                             return Object(MakeAddIn(
                                                 addins->Item(call.Arg(0).AsString()), dialect));
                                           })}),
                   dialect, ide::vba::kAddIns);
}

com::ComPtr<IDispatch> MakeWindows(const std::shared_ptr<host::Windows>& windows, Dialect dialect) {
  return Answering(
      MakeObject(windows,
                 {Method(L"CreateToolWindow",
                         [windows, dialect](Call& call) {
                           // (AddInInst, ProgId, Caption, GuidPosition, [in, out] DocObj)
                           const auto addIn = ModelArgument<host::AddIn>(call.Arg(0));
                           std::shared_ptr<host::Object> document;
                           if (com::ComPtr<IUnknown> given = call.Arg(4).AsUnknown()) {
                             document = ModelOf(given.Get());
                           }
                           const auto window = windows->CreateToolWindow(
                               addIn, call.Arg(1).AsString(), call.Arg(2).AsString(),
                               call.Arg(3).AsString(), document);
                           call.SetRef(4, com::Variant::Dispatch(DocumentDispatch(document).Get()));
                           call.Return(Object(MakeWindow(window, dialect)));
                         })}),
      dialect, ide::vba::kWindows);
}

com::ComPtr<IDispatch> MakeControl(const std::shared_ptr<host::CommandBarControl>& control) {
  if (!control) {
    return nullptr;
  }
  auto memory = EmulatedAs<MemoryCommandBarControl>(control);
  return MakeObject(control, {Member{L"Caption",
                                     [control, memory](Call& call) {
                                       if (call.IsPut()) {
                                         control->SetCaption(call.PutValue().AsString());
                                       } else {
                                         call.Return(com::Variant::String(memory ? memory->Caption()
                                                                                 : std::string()));
                                       }
                                     }},
                              Method(L"Delete", [control](Call&) { control->Delete(); })});
}

com::ComPtr<IDispatch> MakeControls(const std::shared_ptr<host::CommandBarControls>& controls) {
  auto memory = EmulatedAs<MemoryCommandBarControls>(controls);
  return MakeObject(controls, {Method(L"Add",
                                      [controls](Call& call) {
                                        // Add([Type], [Id], [Parameter], [Before], [Temporary]):
                                        // only Type is used.
                                        const std::int32_t type =
                                            call.Has(0) ? call.Arg(0).AsInt32() : 1;
                                        call.Return(Object(MakeControl(controls->Add(type))));
                                      }),
                               Get(L"Count", [memory](Call&) {
                                 return com::Variant::Int32(
                                     memory ? static_cast<std::int32_t>(memory->All().size()) : 0);
                               })});
}

com::ComPtr<IDispatch> MakeBar(const std::shared_ptr<host::CommandBar>& bar) {
  if (!bar) {
    return nullptr;
  }
  return MakeObject(
      bar, {Get(L"Controls", [bar](Call&) { return Object(MakeControls(bar->Controls())); })});
}

com::ComPtr<IDispatch> MakeBars(const std::shared_ptr<host::CommandBars>& bars) {
  return MakeObject(bars, {Get(L"Item", [bars](Call& call) {
                      return Object(MakeBar(bars->Item(call.Arg(0).AsString())));
                    })});
}

// A menu item's click source fires Click (1) with the control and the two flags by reference,
// and hands the flags back as the sinks left them.
com::ComPtr<IDispatch> MakeCommandBarEvents(const std::shared_ptr<host::CommandBarEvents>& events,
                                            Dialect dialect) {
  const IID clicks =
      IsVba(dialect) ? ide::vba::kDispCommandBarControlEvents : DIID__dispCommandBarControlEvents;
  com::ComPtr<AutomationObject> source = MakeEventSource(events, {}, {clicks});
  AutomationObject* raw = source.Get();
  auto holder = std::make_shared<Subscriptions>();
  holder->list.push_back(events->Click().Subscribe(
      [raw, clicks](const std::shared_ptr<host::CommandBarControl>& control, bool& handled,
                    bool& cancelDefault) {
        VARIANT_BOOL handledFlag = handled ? VARIANT_TRUE : VARIANT_FALSE;
        VARIANT_BOOL cancelFlag = cancelDefault ? VARIANT_TRUE : VARIANT_FALSE;
        const com::Variant controlArg = Object(MakeControl(control));
        const com::Variant handledArg = com::Variant::RefBool(&handledFlag);
        const com::Variant cancelArg = com::Variant::RefBool(&cancelFlag);
        raw->Fire(clicks, 1, {*controlArg.Get(), *handledArg.Get(), *cancelArg.Get()});
        handled = handledFlag != VARIANT_FALSE;
        cancelDefault = cancelFlag != VARIANT_FALSE;
      }));
  source->KeepWhileAlive(holder);
  return com::ComPtr<IDispatch>(static_cast<IDispatch*>(source.Get()));
}

// VBA's Events has only the references' and the command bars' events; its project events come
// through the collections' own connection points. The references' source fires nothing here.
com::ComPtr<IDispatch> MakeEvents(const std::shared_ptr<host::Events>& events, Dialect dialect) {
  std::vector<Member> members = {Get(L"CommandBarEvents", [events, dialect](Call& call) {
    const auto control = ModelArgument<host::CommandBarControl>(call.Arg(0));
    return Object(MakeCommandBarEvents(events->CommandBarEvents(control), dialect));
  })};
  if (IsVba(dialect)) {
    members.push_back(Get(L"ReferencesEvents", [events](Call&) {
      return Object(com::ComPtr<IDispatch>(static_cast<IDispatch*>(
          MakeEventSource(events, {}, {ide::vba::kDispReferencesEvents}).Get())));
    }));
  }
  return Answering(MakeObject(events, std::move(members)), dialect, ide::vba::kEvents);
}

}  // namespace

com::ComPtr<IDispatch> MakeVbe(const std::shared_ptr<host::VBE>& vbe, Dialect dialect) {
  return Answering(
      MakeObject(
          vbe,
          {Get(L"VBProjects",
               [vbe, dialect](Call&) { return Object(MakeProjects(vbe->VBProjects(), dialect)); }),
           Get(L"CommandBars", [vbe](Call&) { return Object(MakeBars(vbe->CommandBars())); }),
           Get(L"Windows",
               [vbe, dialect](Call&) { return Object(MakeWindows(vbe->Windows(), dialect)); }),
           Get(L"Events",
               [vbe, dialect](Call&) { return Object(MakeEvents(vbe->Events(), dialect)); }),
           Get(L"Addins",
               [vbe, dialect](Call&) { return Object(MakeAddins(vbe->Addins(), dialect)); }),
           Get(L"MainWindow",
               [vbe, dialect](Call&) { return Object(MakeWindow(vbe->MainWindow(), dialect)); }),
           Get(L"ActiveCodePane",
               [vbe, dialect](Call&) {
                 return Object(MakeCodePane(vbe->ActiveCodePane(), dialect));
               }),
           Get(L"Version",
               [dialect](Call&) {
                 return com::Variant::String(IsVba(dialect) ? "7.01" : "6.00");
               })}),
      dialect, ide::vba::kVBE);
}

std::shared_ptr<host::Object> CreateComDocument(const std::string& progId) {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(com::Widen(progId).c_str(), &clsid))) {
    throw base::Error(base::ErrorCode::kCannotCreateObject);
  }
  com::ComPtr<IDispatch> document;
  const HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&document));
  if (FAILED(hr)) {
    throw base::Error(base::ErrorCode::kCannotCreateObject);
  }
  return std::make_shared<ComDocument>(std::move(document));
}

void RegisterComDocument(MemoryVbe& vbe, const std::string& progId) {
  vbe.ToolWindows()->RegisterDocumentClass(progId, [progId] { return CreateComDocument(progId); });
}

com::ComPtr<IDispatch> MakeAddInObject(const std::shared_ptr<host::AddIn>& addIn, Dialect dialect) {
  return MakeAddIn(addIn, dialect);
}

com::ComPtr<IDispatch> DocumentDispatch(const std::shared_ptr<host::Object>& document) {
  if (const auto* com = dynamic_cast<const ComDocument*>(document.get())) {
    return com->Dispatch();
  }
  return nullptr;
}

}  // namespace tessaly::standin
