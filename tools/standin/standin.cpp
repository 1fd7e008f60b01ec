#include "tools/standin/standin.h"

#include <utility>
#include <vector>

#include "com/errors.h"
#include "com/unicode.h"
#include "host/error.h"
#include "ide/ide_h.h"
#include "tools/standin/automation.h"

namespace tessaly::standin {

namespace {

using host::HostError;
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
    throw HostError("Type mismatch");
  }
  return model;
}

Member Get(std::wstring name, std::function<com::Variant(Call&)> read) {
  return {std::move(name), [read = std::move(read)](Call& call) {
            if (call.IsPut()) {
              throw HostError("Can't assign to read-only property");
            }
            call.Return(read(call));
          }};
}

Member Method(std::wstring name, std::function<void(Call&)> run) {
  return {std::move(name), std::move(run)};
}

com::ComPtr<IDispatch> MakeWindow(const std::shared_ptr<host::Window>& window);
com::ComPtr<IDispatch> MakeComponent(const std::shared_ptr<host::VBComponent>& component);

com::ComPtr<IDispatch> MakeWindow(const std::shared_ptr<host::Window>& window) {
  if (!window) {
    return nullptr;
  }
  auto memory = std::dynamic_pointer_cast<MemoryWindow>(window);
  return MakeObject(window,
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
                     Get(L"Caption", [memory](Call&) {
                       return com::Variant::String(memory ? memory->Caption() : std::string());
                     })});
}

com::ComPtr<IDispatch> MakeCodePane(const std::shared_ptr<host::CodePane>& pane) {
  return MakeObject(pane,
                    {Get(L"Window", [pane](Call&) { return Object(MakeWindow(pane->Window())); }),
                     Method(L"SetSelection", [pane](Call& call) {
                       pane->SetSelection(call.Arg(0).AsInt32(), call.Arg(1).AsInt32(),
                                          call.Arg(2).AsInt32(), call.Arg(3).AsInt32());
                     })});
}

bool OptionalBool(const Call& call, UINT index) {
  return call.Has(index) && call.Arg(index).AsBool();
}

com::ComPtr<IDispatch> MakeCodeModule(const std::shared_ptr<host::CodeModule>& module) {
  if (!module) {
    return nullptr;
  }
  auto memory = std::dynamic_pointer_cast<MemoryCodeModule>(module);
  return MakeObject(
      module,
      {Get(L"Parent", [module](Call&) { return Object(MakeComponent(module->Parent())); }),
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
       Get(L"CodePane", [module](Call&) { return Object(MakeCodePane(module->CodePane())); }),
       Get(L"CountOfLines",
           [memory](Call&) { return com::Variant::Int32(memory ? memory->CountOfLines() : 0); })});
}

com::ComPtr<IDispatch> MakeComponent(const std::shared_ptr<host::VBComponent>& component) {
  return MakeObject(
      component,
      {Get(L"Name", [component](Call&) { return com::Variant::String(component->Name()); }),
       Get(L"Type", [component](Call&) { return com::Variant::Int32(component->Type()); }),
       Get(L"CodeModule",
           [component](Call&) { return Object(MakeCodeModule(component->CodeModule())); })});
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
    throw HostError("Subscript out of range");
  }
  return all[static_cast<std::size_t>(position) - 1];
}

com::ComPtr<IDispatch> MakeComponents(const std::shared_ptr<host::VBComponents>& components) {
  auto enumerate = [components] {
    std::vector<com::ComPtr<IDispatch>> items;
    for (const auto& component : components->Enumerate()) {
      items.push_back(MakeComponent(component));
    }
    return items;
  };
  return MakeObject(
      components,
      {Get(L"Item",
           [components](Call& call) {
             return Object(MakeComponent(ItemOf<host::VBComponent>(
                 call.Arg(0), components->Enumerate(),
                 [&](const std::string& name) { return components->Item(name); })));
           }),
       Get(L"Count",
           [components](Call&) {
             return com::Variant::Int32(static_cast<std::int32_t>(components->Enumerate().size()));
           }),
       Get(L"_NewEnum", [enumerate](Call&) {
         com::Variant result;
         V_VT(result.Get()) = VT_UNKNOWN;
         V_UNKNOWN(result.Get()) = MakeEnumerator(enumerate()).Detach();
         return result;
       })});
}

com::ComPtr<IDispatch> MakeProject(const std::shared_ptr<host::VBProject>& project) {
  if (!project) {
    return nullptr;
  }
  return MakeObject(
      project, {Get(L"Name", [project](Call&) { return com::Variant::String(project->Name()); }),
                Get(L"Type", [project](Call&) { return com::Variant::Int32(project->Type()); }),
                Get(L"VBComponents",
                    [project](Call&) { return Object(MakeComponents(project->VBComponents())); })});
}

// The subscriptions to in-memory notifications that an event source forwards to its sinks.
struct Subscriptions {
  std::vector<host::Subscription> list;
};

// The project collection fires ItemAdded (1), ItemRemoved (2) and ItemRenamed (3).
com::ComPtr<IDispatch> MakeProjects(const std::shared_ptr<host::VBProjects>& projects) {
  auto enumerate = [projects] {
    std::vector<com::ComPtr<IDispatch>> items;
    for (const auto& project : projects->Enumerate()) {
      items.push_back(MakeProject(project));
    }
    return items;
  };
  com::ComPtr<AutomationObject> source = MakeEventSource(
      projects,
      {Get(L"Item",
           [projects](Call& call) {
             return Object(MakeProject(
                 ItemOf<host::VBProject>(call.Arg(0), projects->Enumerate(),
                                         [&](const std::string& n) { return projects->Item(n); })));
           }),
       Get(L"Count",
           [projects](Call&) {
             return com::Variant::Int32(static_cast<std::int32_t>(projects->Enumerate().size()));
           }),
       Get(L"_NewEnum",
           [enumerate](Call&) {
             com::Variant result;
             V_VT(result.Get()) = VT_UNKNOWN;
             V_UNKNOWN(result.Get()) = MakeEnumerator(enumerate()).Detach();
             return result;
           })},
      {DIID__dispVBProjectsEvents});
  // The in-memory collection's notifications, fired to the sinks for as long as this object
  // lives: the subscriptions end with it.
  AutomationObject* raw = source.Get();
  auto holder = std::make_shared<Subscriptions>();
  auto fire = [raw](DISPID id, std::vector<VARIANT> args) {
    raw->Fire(DIID__dispVBProjectsEvents, id, std::move(args));
  };
  holder->list.push_back(projects->ItemAdded().Subscribe([fire](auto project) {
    const com::Variant arg = Object(MakeProject(project));
    fire(1, {*arg.Get()});
  }));
  holder->list.push_back(projects->ItemRemoved().Subscribe([fire](auto project) {
    const com::Variant arg = Object(MakeProject(project));
    fire(2, {*arg.Get()});
  }));
  holder->list.push_back(
      projects->ItemRenamed().Subscribe([fire](auto project, const std::string& oldName) {
        const com::Variant arg = Object(MakeProject(project));
        const com::Variant name = com::Variant::String(oldName);
        fire(3, {*arg.Get(), *name.Get()});
      }));
  source->KeepWhileAlive(holder);
  return com::ComPtr<IDispatch>(static_cast<IDispatch*>(source.Get()));
}

com::ComPtr<IDispatch> MakeAddIn(const std::shared_ptr<host::AddIn>& addIn) {
  auto memory = std::dynamic_pointer_cast<MemoryAddIn>(addIn);
  return MakeObject(addIn, {Get(L"ProgId", [memory](Call&) {
                      return com::Variant::String(memory ? memory->ProgId() : std::string());
                    })});
}

com::ComPtr<IDispatch> MakeAddins(const std::shared_ptr<host::Addins>& addins) {
  return MakeObject(addins, {Get(L"Item", [addins](Call& call) {
                      return Object(MakeAddIn(addins->Item(call.Arg(0).AsString())));
                    })});
}

com::ComPtr<IDispatch> MakeWindows(const std::shared_ptr<host::Windows>& windows) {
  return MakeObject(windows, {Method(L"CreateToolWindow", [windows](Call& call) {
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
                      call.Return(Object(MakeWindow(window)));
                    })});
}

com::ComPtr<IDispatch> MakeControl(const std::shared_ptr<host::CommandBarControl>& control) {
  if (!control) {
    return nullptr;
  }
  auto memory = std::dynamic_pointer_cast<MemoryCommandBarControl>(control);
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
  auto memory = std::dynamic_pointer_cast<MemoryCommandBarControls>(controls);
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
com::ComPtr<IDispatch> MakeCommandBarEvents(const std::shared_ptr<host::CommandBarEvents>& events) {
  com::ComPtr<AutomationObject> source =
      MakeEventSource(events, {}, {DIID__dispCommandBarControlEvents});
  AutomationObject* raw = source.Get();
  auto holder = std::make_shared<Subscriptions>();
  holder->list.push_back(
      events->Click().Subscribe([raw](const std::shared_ptr<host::CommandBarControl>& control,
                                      bool& handled, bool& cancelDefault) {
        VARIANT_BOOL handledFlag = handled ? VARIANT_TRUE : VARIANT_FALSE;
        VARIANT_BOOL cancelFlag = cancelDefault ? VARIANT_TRUE : VARIANT_FALSE;
        const com::Variant controlArg = Object(MakeControl(control));
        const com::Variant handledArg = com::Variant::RefBool(&handledFlag);
        const com::Variant cancelArg = com::Variant::RefBool(&cancelFlag);
        raw->Fire(DIID__dispCommandBarControlEvents, 1,
                  {*controlArg.Get(), *handledArg.Get(), *cancelArg.Get()});
        handled = handledFlag != VARIANT_FALSE;
        cancelDefault = cancelFlag != VARIANT_FALSE;
      }));
  source->KeepWhileAlive(holder);
  return com::ComPtr<IDispatch>(static_cast<IDispatch*>(source.Get()));
}

com::ComPtr<IDispatch> MakeEvents(const std::shared_ptr<host::Events>& events) {
  return MakeObject(events, {Get(L"CommandBarEvents", [events](Call& call) {
                      const auto control = ModelArgument<host::CommandBarControl>(call.Arg(0));
                      return Object(MakeCommandBarEvents(events->CommandBarEvents(control)));
                    })});
}

}  // namespace

com::ComPtr<IDispatch> MakeVbe(const std::shared_ptr<MemoryVbe>& vbe) {
  return MakeObject(
      vbe, {Get(L"VBProjects", [vbe](Call&) { return Object(MakeProjects(vbe->VBProjects())); }),
            Get(L"CommandBars", [vbe](Call&) { return Object(MakeBars(vbe->CommandBars())); }),
            Get(L"Windows", [vbe](Call&) { return Object(MakeWindows(vbe->Windows())); }),
            Get(L"Events", [vbe](Call&) { return Object(MakeEvents(vbe->Events())); }),
            Get(L"Addins", [vbe](Call&) { return Object(MakeAddins(vbe->Addins())); }),
            Get(L"MainWindow", [vbe](Call&) { return Object(MakeWindow(vbe->MainWindow())); }),
            Get(L"Version", [](Call&) { return com::Variant::String("6.00"); })});
}

void RegisterComDocument(MemoryVbe& vbe, const std::string& progId) {
  vbe.ToolWindows()->RegisterDocumentClass(progId, [progId]() -> std::shared_ptr<host::Object> {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(com::Widen(progId).c_str(), &clsid))) {
      throw HostError("ActiveX component can't create object");
    }
    com::ComPtr<IDispatch> document;
    const HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&document));
    if (FAILED(hr)) {
      throw HostError("ActiveX component can't create object");
    }
    return std::make_shared<ComDocument>(std::move(document));
  });
}

com::ComPtr<IDispatch> DocumentDispatch(const std::shared_ptr<host::Object>& document) {
  if (const auto* com = dynamic_cast<const ComDocument*>(document.get())) {
    return com->Dispatch();
  }
  return nullptr;
}

}  // namespace tessaly::standin
