// Tessaly.dll as the IDE and other clients meet it: objects made by ProgID through COM, the
// connection interface through the vtable and through IDispatch, driven by the stand-in IDE; the
// document the IDE creates for the tool window; unloading; error descriptions; a VBScript client.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addin/win32/document_object.h"
#include "addin/win32/tessaly_h.h"
#include "addin/win32/tests/support.h"
#include "base/error.h"
#include "com/com.h"
#include "com/dispatch.h"
#include "com/errors.h"
#include "com/tests/careless_calls.h"
#include "com/unicode.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/failing_ide.h"
#include "host/win32/tests/message_box_watcher.h"
#include "ide/ide_h.h"
#include "search/result_tree.h"
#include "tools/standin/automation.h"
#include "tools/standin/standin.h"

namespace tessaly::addin::win32::testing {
namespace {

using com::ComPtr;
using host::memory::IdeBuilder;
using host::memory::MemoryVbe;

const std::wstring kSettingsKey = L"Software\\VB and VBA Program Settings\\Tessaly\\Settings";

// An empty array of variants, the `custom` argument of the connection notifications.
class CustomArray {
 public:
  CustomArray() : array_(SafeArrayCreateVector(VT_VARIANT, 0, 0)) {}
  CustomArray(const CustomArray&) = delete;
  CustomArray& operator=(const CustomArray&) = delete;
  ~CustomArray() { SafeArrayDestroy(array_); }
  SAFEARRAY** Get() { return &array_; }

 private:
  SAFEARRAY* array_;
};

bool SameObject(IUnknown* a, IUnknown* b) {
  com::ComPtr<IUnknown> first;
  com::ComPtr<IUnknown> second;
  return a != nullptr && b != nullptr && SUCCEEDED(a->QueryInterface(IID_PPV_ARGS(&first))) &&
         SUCCEEDED(b->QueryInterface(IID_PPV_ARGS(&second))) && first == second;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.Register(), S_OK);
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey.c_str());
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey.c_str());
    EXPECT_EQ(server_.Unregister(), S_OK);
  }

  template <class Interface = IDispatch>
  static com::ComPtr<Interface> Create(const wchar_t* progId) {
    com::ComPtr<Interface> object;
    EXPECT_EQ(CoCreateInstance(ClsidOfProgId(progId), nullptr, CLSCTX_INPROC_SERVER,
                               IID_PPV_ARGS(&object)),
              S_OK);
    return object;
  }

  // An IDE with one project, the add-in among its add-ins and the document class creatable.
  static std::shared_ptr<MemoryVbe> Ide() {
    auto vbe = IdeBuilder()
                   .Project("Project1")
                   .Module("Module1", "Sub Main()\r\nEnd Sub")
                   .AddIn("Tessaly.Connect")
                   .Build();
    standin::RegisterComDocument(*vbe, "Tessaly.udUI");
    return vbe;
  }

  // The add-in connected (mode 0) to a stand-in IDE made by Ide().
  struct Connected {
    Connected()
        : ide(Ide()),
          vbe(standin::MakeVbe(ide)),
          addIn(Create<_IDTExtensibility2>(L"Tessaly.Connect")) {
      EXPECT_EQ(addIn->OnConnection(vbe.Get(), 0, nullptr, custom.Get()), S_OK);
    }
    std::shared_ptr<MemoryVbe> ide;
    com::ComPtr<IDispatch> vbe;
    com::ComPtr<_IDTExtensibility2> addIn;
    CustomArray custom;
  };

  static void StoreDisplayOnConnect(const wchar_t* value) {
    com::UniqueHkey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey.c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, key.Out(), nullptr),
              ERROR_SUCCESS);
    const std::wstring text(value);
    ASSERT_EQ(RegSetValueExW(key.Get(), L"DisplayOnConnect", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  static std::size_t MenuItems(const MemoryVbe& vbe) {
    std::size_t count = 0;
    for (const auto& control : vbe.Bars()->Find("Add-Ins")->ControlList()->All()) {
      EXPECT_EQ(control->Caption(), "Orvik Code Finder");
      ++count;
    }
    return count;
  }

  static bool WindowShown(const MemoryVbe& vbe) {
    const auto& windows = vbe.ToolWindows()->ToolWindows();
    EXPECT_LE(windows.size(), 1U);
    return !windows.empty() && windows[0].window->IsVisible();
  }

  com::ComApartment apartment_;
  LoadedServer server_;
};

TEST_F(ServerTest, DllCanUnloadNowFollowsLiveObjectsAndServerLocks) {
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  for (const wchar_t* progId : {L"Tessaly.Connect", L"Tessaly.udUI"}) {
    com::ComPtr<IDispatch> object = Create(progId);
    ASSERT_TRUE(object);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    object.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  }
  com::ComPtr<IClassFactory> factory;
  ASSERT_EQ(server_.GetClassObject(CLSID_Connect, IID_PPV_ARGS(&factory)), S_OK);
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);  // a class object alone does not count
  factory->LockServer(TRUE);
  factory.Reset();
  EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
  ASSERT_EQ(server_.GetClassObject(CLSID_Connect, IID_PPV_ARGS(&factory)), S_OK);
  factory->LockServer(FALSE);
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);

  com::ComPtr<IClassFactory> none;
  EXPECT_EQ(server_.GetClassObject(IID__Connect, IID_PPV_ARGS(&none)), CLASS_E_CLASSNOTAVAILABLE);
  com::ComPtr<IUnknown> aggregated;
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.Get()),
                                    IID_PPV_ARGS(&aggregated)),
            CLASS_E_NOAGGREGATION);
}

TEST_F(ServerTest, OnConnectionThroughTheStandInInEveryMode) {
  const struct {
    LONG mode;
    const wchar_t* stored;  // "DisplayOnConnect" before the connection, or none
    bool menuItem;
    bool shownByConnection;
    bool shownAtStartupComplete;
  } cases[] = {
      {0, nullptr, true, false, false}, {0, L"1", true, true, true},
      {0, L" 1", true, false, false},   {1, L"1", true, false, true},
      {1, L"0", true, false, false},    {2, nullptr, false, true, true},
      {3, nullptr, true, false, false}, {3, L"1", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " stored "
                 << (c.stored ? com::Bstr(std::wstring_view(c.stored)).Utf8() : "none"));
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey.c_str());
    if (c.stored != nullptr) {
      StoreDisplayOnConnect(c.stored);
    }
    auto ide = Ide();
    com::ComPtr<IDispatch> vbe = standin::MakeVbe(ide);
    auto addIn = Create<_IDTExtensibility2>(L"Tessaly.Connect");
    ASSERT_TRUE(addIn);
    CustomArray custom;

    ASSERT_EQ(addIn->OnConnection(vbe.Get(), c.mode, nullptr, custom.Get()), S_OK);
    EXPECT_EQ(MenuItems(*ide), c.menuItem ? 1U : 0U);
    EXPECT_EQ(WindowShown(*ide), c.shownByConnection);
    ASSERT_EQ(addIn->OnStartupComplete(custom.Get()), S_OK);
    EXPECT_EQ(WindowShown(*ide), c.shownAtStartupComplete);

    ASSERT_EQ(addIn->OnDisconnection(1, custom.Get()), S_OK);
    EXPECT_EQ(MenuItems(*ide), 0U);
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kSettingsKey, L"DisplayOnConnect"),
              c.shownAtStartupComplete ? L"1" : L"0");
  }
}

TEST_F(ServerTest, ConnectionNotificationsArriveThroughIDispatchToo) {
  auto ide = Ide();
  com::ComPtr<IDispatch> vbe = standin::MakeVbe(ide);
  com::ComPtr<IDispatch> addIn = Create(L"Tessaly.Connect");
  CustomArray custom;
  com::Variant customArg;
  V_VT(customArg.Get()) = VT_BYREF | VT_ARRAY | VT_VARIANT;
  V_ARRAYREF(customArg.Get()) = custom.Get();

  com::CallMethod(addIn.Get(), L"OnConnection",
                  {*com::Variant::Dispatch(vbe.Get()).Get(), *com::Variant::Int32(2).Get(),
                   *com::Variant::Dispatch(nullptr).Get(), *customArg.Get()});
  EXPECT_TRUE(WindowShown(*ide));
  EXPECT_EQ(MenuItems(*ide), 0U);
  EXPECT_TRUE(com::GetProperty(addIn.Get(), L"FormDisplayed").AsBool());
  com::CallMethod(addIn.Get(), L"Hide");
  EXPECT_FALSE(WindowShown(*ide));
  com::CallMethod(addIn.Get(), L"OnDisconnection",
                  {*com::Variant::Int32(0).Get(), *customArg.Get()});
  EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kSettingsKey, L"DisplayOnConnect"), L"0");
}

TEST_F(ServerTest, ShowHandsTheIdesDocumentItsReferences) {
  auto ide = Ide();
  com::ComPtr<IDispatch> vbe = standin::MakeVbe(ide);
  com::ComPtr<IDispatch> addIn = Create(L"Tessaly.Connect");
  com::ComPtr<_IDTExtensibility2> connection;
  ASSERT_EQ(addIn.As(&connection), S_OK);
  CustomArray custom;
  ASSERT_EQ(connection->OnConnection(vbe.Get(), 0, nullptr, custom.Get()), S_OK);
  com::CallMethod(addIn.Get(), L"Show");

  const auto& windows = ide->ToolWindows()->ToolWindows();
  ASSERT_EQ(windows.size(), 1U);
  EXPECT_EQ(windows[0].progId, "Tessaly.udUI");
  EXPECT_EQ(windows[0].caption, "Orvik Code Finder");
  EXPECT_TRUE(windows[0].window->IsVisible());
  // The document the IDE made from the ProgID is the add-in's: it was handed VBInstance, the
  // project collection and the add-in itself.
  com::ComPtr<IDispatch> document = standin::DocumentDispatch(windows[0].document);
  ASSERT_TRUE(document);
  EXPECT_TRUE(
      SameObject(com::GetProperty(document.Get(), L"VBInstance").AsDispatch().Get(), vbe.Get()));
  EXPECT_TRUE(com::GetProperty(document.Get(), L"Prjs").AsDispatch());
  EXPECT_TRUE(
      SameObject(com::GetProperty(document.Get(), L"Connect").AsDispatch().Get(), addIn.Get()));
  EXPECT_TRUE(com::GetProperty(addIn.Get(), L"gWinWindow").AsDispatch());
  EXPECT_TRUE(
      SameObject(com::GetProperty(addIn.Get(), L"VBInstance").AsDispatch().Get(), vbe.Get()));

  // A second Show makes no second window.
  com::CallMethod(addIn.Get(), L"Show");
  EXPECT_EQ(ide->ToolWindows()->ToolWindows().size(), 1U);
  ASSERT_EQ(connection->OnDisconnection(1, custom.Get()), S_OK);
  EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kSettingsKey, L"DisplayOnConnect"), L"1");
}

TEST_F(ServerTest, AClickOnTheMenuItemShowsTheWindow) {
  auto ide = Ide();
  com::ComPtr<IDispatch> vbe = standin::MakeVbe(ide);
  auto addIn = Create<_IDTExtensibility2>(L"Tessaly.Connect");
  CustomArray custom;
  ASSERT_EQ(addIn->OnConnection(vbe.Get(), 0, nullptr, custom.Get()), S_OK);
  ASSERT_EQ(MenuItems(*ide), 1U);
  EXPECT_FALSE(WindowShown(*ide));
  com::ComPtr<IDispatch> addInDispatch;
  ASSERT_EQ(addIn.As(&addInDispatch), S_OK);
  EXPECT_TRUE(com::GetProperty(addInDispatch.Get(), L"MenuHandler").AsDispatch());

  const auto item = ide->Bars()->Find("Add-Ins")->ControlList()->All().at(0);
  const auto [handled, cancelDefault] = ide->EventSources()->ClickControl(item);
  EXPECT_TRUE(WindowShown(*ide));
  EXPECT_FALSE(handled);
  EXPECT_FALSE(cancelDefault);
  com::CallMethod(addInDispatch.Get(), L"Hide");
  EXPECT_FALSE(WindowShown(*ide));
  ide->EventSources()->ClickControl(item);
  EXPECT_TRUE(WindowShown(*ide));  // the same window again
  ASSERT_EQ(addIn->OnDisconnection(1, custom.Get()), S_OK);
}

TEST_F(ServerTest, FailuresReachVtableAndIDispatchCallersWithTheirDescription) {
  auto addIn = Create<_Connect>(L"Tessaly.Connect");
  com::ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(addIn.As(&support), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID__Connect), S_OK);

  // Through the vtable: the HRESULT and the thread's error object, as VB reads them.
  EXPECT_TRUE(FAILED(addIn->putref_MenuHandler(addIn.Get())));
  com::ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
  com::Bstr description;
  com::Bstr source;
  error->GetDescription(description.Out());
  error->GetSource(source.Out());
  EXPECT_EQ(description.Utf8(), "Type mismatch");
  EXPECT_EQ(source.Utf8(), "Tessaly.Connect");

  // Through IDispatch: DISP_E_EXCEPTION with the description in EXCEPINFO.
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"MenuHandler");
  ASSERT_EQ(addIn->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  VARIANT value = *com::Variant::Dispatch(nullptr).Get();
  V_DISPATCH(&value) = addIn.Get();
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info{};
  EXPECT_EQ(addIn->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUTREF, &params,
                          nullptr, &info, nullptr),
            DISP_E_EXCEPTION);
  const com::Bstr infoDescription = com::Bstr::Attach(info.bstrDescription);
  const com::Bstr infoSource = com::Bstr::Attach(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  EXPECT_EQ(infoDescription.Utf8(), "Type mismatch");
  EXPECT_EQ(infoSource.Utf8(), "Tessaly.Connect");

  // The document: a tree node that is none of its own.
  auto document = Create<_udUI>(L"Tessaly.udUI");
  IDispatch* node = addIn.Get();
  VARIANT_BOOL mode = VARIANT_TRUE;
  EXPECT_TRUE(FAILED(document->ExpandAll(&node, &mode)));
  ASSERT_EQ(GetErrorInfo(0, error.ReleaseAndGetAddressOf()), S_OK);
  error->GetDescription(description.Out());
  EXPECT_EQ(description.Utf8(), "Type mismatch");
  IDispatch* noNode = nullptr;
  EXPECT_EQ(document->ExpandAll(&noNode, &mode), S_OK);  // no node: nothing to do
}

// A node of a client's tree view: a late-bound object with the members of the tree view's Node,
// over a node of a result tree.
ComPtr<IDispatch> ClientNode(search::Node* node) {
  if (node == nullptr) {
    return nullptr;
  }
  const auto related = [](search::Node* (search::Node::*of)() const, search::Node* from) {
    return [of, from](standin::Call& call) {
      call.Return(com::Variant::Dispatch(ClientNode((from->*of)()).Get()));
    };
  };
  return standin::MakeObject(
      nullptr, {{L"Expanded",
                 [node](standin::Call& call) {
                   if (call.IsPut()) {
                     node->SetExpanded(call.PutValue().AsBool());
                   } else {
                     call.Return(com::Variant::Bool(node->Expanded()));
                   }
                 }},
                {L"Child", related(&search::Node::Child, node)},
                {L"Next", related(&search::Node::Next, node)},
                {L"Parent", related(&search::Node::Parent, node)},
                {L"Index", [node](standin::Call& call) {
                   call.Return(com::Variant::Int32(static_cast<std::int32_t>(node->Index())));
                 }}});
}

TEST_F(ServerTest, ExpandAllWalksTheBranchOfAClientsNode) {
  search::ResultTree tree;
  tree.Add("keyP", "P", "StandardExe");
  tree.Add("keyP", search::Relationship::Child, "keyGroupP/1", "Modules", "Close");
  tree.Add("keyGroupP/1", search::Relationship::Child, "keyP/M", "M", "StdModule");
  tree.Add("keyP/M", search::Relationship::Child, "keyP/M/1/1/1/2", "x", "Code");
  tree.Add("keyP", search::Relationship::Child, "keyGroupP/2", "Class Modules", "Close");
  tree.Add("keyGroupP/2", search::Relationship::Child, "keyP/C", "C", "ClassModule");
  tree.Add("keyQ", "Q", "StandardExe");
  tree.Add("keyQ", search::Relationship::Child, "keyGroupQ/1", "Modules", "Close");
  const auto expanded = [&tree] {
    std::string out;
    for (const char* key : {"keyP", "keyGroupP/1", "keyP/M", "keyP/M/1/1/1/2", "keyGroupP/2",
                            "keyP/C", "keyQ", "keyGroupQ/1"}) {
      out += tree.Item(key).Expanded() ? '+' : '-';
    }
    return out;
  };

  auto document = Create<_udUI>(L"Tessaly.udUI");
  ComPtr<IDispatch> project = ClientNode(&tree.Item("keyP"));
  IDispatch* node = project.Get();
  VARIANT_BOOL mode = VARIANT_TRUE;
  ASSERT_EQ(document->ExpandAll(&node, &mode), S_OK);
  EXPECT_EQ(expanded(), "+++-+---");  // the branch (a leaf stays as it is), not the next project
  EXPECT_EQ(node, project.Get());     // neither argument changes
  EXPECT_EQ(mode, VARIANT_TRUE);

  ComPtr<IDispatch> group = ClientNode(&tree.Item("keyGroupP/1"));
  node = group.Get();
  mode = VARIANT_FALSE;
  ASSERT_EQ(document->ExpandAll(&node, &mode), S_OK);
  EXPECT_EQ(expanded(), "+---+---");  // the group's branch only, its parent left open
}

TEST_F(ServerTest, AnIdeErrorDuringTheConnectionShowsItsDescriptionInAMessageBox) {
  auto ide = Ide();
  const auto failing = std::make_shared<host::memory::FailingVbe>(ide);
  failing->Failures().FailOn("Events.CommandBarEvents", "Events are not available now");
  com::ComPtr<IDispatch> vbe = standin::MakeVbe(failing);
  auto addIn = Create<_IDTExtensibility2>(L"Tessaly.Connect");
  CustomArray custom;
  host::win32::testing::MessageBoxWatcher watcher;
  ASSERT_TRUE(watcher.Running());
  EXPECT_EQ(addIn->OnConnection(vbe.Get(), 0, nullptr, custom.Get()), S_OK);
  EXPECT_EQ(watcher.Seen().count, 1);
  EXPECT_EQ(watcher.Seen().caption, L"Tessaly");
  EXPECT_EQ(watcher.Seen().text, L"Events are not available now");
  EXPECT_EQ(MenuItems(*ide), 1U);  // the step before the failure stays done
  ASSERT_EQ(addIn->OnDisconnection(1, custom.Get()), S_OK);
}

// Loaded from the command line (an unattended build, connect mode 3), a failing connection shows
// no message box, which nobody would close; in the other modes the user reads why.
TEST_F(ServerTest, AFailingConnectionShowsAMessageBoxExceptFromTheCommandLine) {
  auto foreign = Create(L"Tessaly.Connect");  // an application object that is not the IDE
  const struct {
    const char* what;
    IDispatch* application;
    LONG mode;
    const wchar_t* message;  // nullptr: no message box
  } cases[] = {
      {"no application, mode 3", nullptr, 3, nullptr},
      {"a foreign application, mode 3", foreign.Get(), 3, nullptr},
      {"no application, mode 1", nullptr, 1, L"Object variable or With block variable not set"},
      {"a foreign application, mode 0", foreign.Get(), 0, L"Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto addIn = Create<_IDTExtensibility2>(L"Tessaly.Connect");
    CustomArray custom;
    host::win32::testing::MessageBoxWatcher watcher;
    ASSERT_TRUE(watcher.Running());
    EXPECT_EQ(addIn->OnConnection(c.application, c.mode, nullptr, custom.Get()), S_OK);
    EXPECT_EQ(watcher.Seen().count, c.message != nullptr ? 1 : 0);
    if (c.message != nullptr) {
      EXPECT_EQ(watcher.Seen().text, c.message);
    }
    EXPECT_EQ(addIn->OnDisconnection(1, custom.Get()), S_OK);
  }
}

TEST_F(ServerTest, AVBScriptClientUsesTheAddInLateBound) {
  std::wstring script = com::Widen(TESSALY_TEST_SOURCE_DIR "/connect_client.vbs");
  for (wchar_t& c : script) {
    c = c == L'/' ? L'\\' : c;
  }
  const ProcessResult result = RunProcess(L"cscript.exe //nologo \"Z:" + script + L"\"");
  // Wine's cscript reports script errors nowhere: the last line proves the script ran through.
  EXPECT_NE(result.output.find("checks done, failures: 0"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("FAIL"), std::string::npos) << result.output;
  EXPECT_EQ(result.exitCode, 0U);
}

// ---- Careless callers ---------------------------------------------------------------------

// A call by DISPID with the arguments as given (reversed, as Invoke takes them).
HRESULT InvokeRaw(IDispatch* object, const wchar_t* name, WORD flags, DISPPARAMS& params,
                  VARIANT* result, EXCEPINFO* info = nullptr) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    return hr;
  }
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, info, nullptr);
}

com::Variant DecimalOf(LONG value) {
  com::Variant decimal;
  V_VT(decimal.Get()) = VT_DECIMAL;
  VarDecFromI4(value, &V_DECIMAL(decimal.Get()));
  return decimal;
}

TEST_F(ServerTest, AVariantPassedByReferenceReachesThePropertyAsItsValue) {
  com::ComPtr<IDispatch> addIn = Create(L"Tessaly.Connect");
  const struct {
    const char* what;
    com::Variant (*make)();
    bool expected;
  } cases[] = {
      {"Decimal 1", [] { return DecimalOf(1); }, true},
      {"Decimal 0", [] { return DecimalOf(0); }, false},
      {"Long 1", [] { return com::Variant::Int32(1); }, true},
      {"Long 0", [] { return com::Variant::Int32(0); }, false},
      {"Boolean True", [] { return com::Variant::Bool(true); }, true},
      {"String \"False\"", [] { return com::Variant::String("False"); }, false},
      {"String \"True\"", [] { return com::Variant::String("True"); }, true},
      {"Double 2.5",
       [] {
         com::Variant value;
         V_VT(value.Get()) = VT_R8;
         V_R8(value.Get()) = 2.5;
         return value;
       },
       true},
      {"Currency 0",
       [] {
         com::Variant value;
         V_VT(value.Get()) = VT_CY;
         V_CY(value.Get()).int64 = 0;
         return value;
       },
       false},
  };
  for (const auto& c : cases) {
    for (const bool byReference : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (byReference ? " by reference" : ""));
      // The opposite value first, so that a put that does nothing shows.
      com::PutProperty(addIn.Get(), L"FormDisplayed", *com::Variant::Bool(!c.expected).Get());
      com::Variant value = c.make();
      VARIANT argument = *value.Get();
      if (byReference) {
        V_VT(&argument) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&argument) = value.Get();
      }
      DISPID named = DISPID_PROPERTYPUT;
      DISPPARAMS params{&argument, &named, 1, 1};
      ASSERT_EQ(InvokeRaw(addIn.Get(), L"FormDisplayed", DISPATCH_PROPERTYPUT, params, nullptr),
                S_OK);
      EXPECT_EQ(com::GetProperty(addIn.Get(), L"FormDisplayed").AsBool(), c.expected);
    }
  }
}

TEST_F(ServerTest, IDispatchRefusesWhatItCannotReadBeforeTouchingIt) {
  com::testing::ExpectCarelessCallsRefused(Create(L"Tessaly.Connect").Get(), L"Show", 0,
                                           DISPATCH_METHOD);
  com::testing::ExpectCarelessCallsRefused(Create(L"Tessaly.Connect").Get(), L"OnConnection", 4,
                                           DISPATCH_METHOD);
  com::testing::ExpectCarelessCallsRefused(Create(L"Tessaly.udUI").Get(), L"ExpandAll", 2,
                                           DISPATCH_METHOD);
}

TEST_F(ServerTest, AFailingCallKeepsItsHResult) {
  for (const CLSID* clsid : {&CLSID_Connect, &CLSID_udUI}) {
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(server_.GetClassObject(*clsid, IID_PPV_ARGS(&factory)), S_OK);
    com::ComPtr<IPersistFile> missing;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(&missing)), E_NOINTERFACE);
    EXPECT_FALSE(missing);
  }
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);  // the object made for the failed call is gone

  // A menu handler that is no click source: a type mismatch (VB's Err 13), through the vtable and
  // through IDispatch.
  auto addIn = Create<_Connect>(L"Tessaly.Connect");
  EXPECT_EQ(addIn->putref_MenuHandler(addIn.Get()), com::VbError(13));
  VARIANT value = *com::Variant::Dispatch(nullptr).Get();
  V_DISPATCH(&value) = addIn.Get();
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info{};
  EXPECT_EQ(InvokeRaw(addIn.Get(), L"MenuHandler", DISPATCH_PROPERTYPUTREF, params, nullptr, &info),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, com::VbError(13));
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
}

// Before the IDE is known, the members that act on it fail as VB does with "Object variable or
// With block variable not set" instead of doing nothing and saying S_OK; connected, they succeed.
TEST_F(ServerTest, ShowHideAndAddToAddInCommandBarNeedTheIde) {
  const struct {
    const char* what;
    HRESULT (*call)(_Connect*);
  } cases[] = {
      {"Show", [](_Connect* connect) { return connect->Show(); }},
      {"Hide", [](_Connect* connect) { return connect->Hide(); }},
      {"AddToAddInCommandBar",
       [](_Connect* connect) {
         com::Bstr caption(std::string_view("Orvik Code Finder"));
         BSTR text = caption.Get();
         IDispatch* control = nullptr;
         const HRESULT hr = connect->AddToAddInCommandBar(&text, &control);
         if (control != nullptr) {
           control->Release();
         }
         return hr;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto unconnected = Create<_Connect>(L"Tessaly.Connect");
    EXPECT_EQ(c.call(unconnected.Get()), com::VbError(91));
    com::ComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, error.ReleaseAndGetAddressOf()), S_OK);
    com::Bstr description;
    error->GetDescription(description.Out());
    EXPECT_EQ(description.Utf8(), "Object variable or With block variable not set");

    Connected connected;
    com::ComPtr<_Connect> connect;
    ASSERT_EQ(connected.addIn.As(&connect), S_OK);
    EXPECT_EQ(c.call(connect.Get()), S_OK);
    ASSERT_EQ(connected.addIn->OnDisconnection(1, connected.custom.Get()), S_OK);
  }
}

TEST_F(ServerTest, AddToAddInCommandBarChecksItsOutPointerBeforeAddingAButton) {
  Connected connected;
  ASSERT_EQ(MenuItems(*connected.ide), 1U);
  com::ComPtr<_Connect> connect;
  ASSERT_EQ(connected.addIn.As(&connect), S_OK);
  com::Bstr caption(std::string_view("Orvik Code Finder"));
  BSTR text = caption.Get();
  EXPECT_EQ(connect->AddToAddInCommandBar(&text, nullptr), E_POINTER);
  EXPECT_EQ(MenuItems(*connected.ide), 1U);
  IDispatch* control = nullptr;
  EXPECT_EQ(connect->AddToAddInCommandBar(nullptr, &control), E_POINTER);
  EXPECT_EQ(MenuItems(*connected.ide), 1U);
  ASSERT_EQ(connected.addIn->OnDisconnection(1, connected.custom.Get()), S_OK);
  EXPECT_EQ(MenuItems(*connected.ide), 0U);
}

TEST_F(ServerTest, ASecondConnectionLeavesNoMenuItemBehind) {
  Connected connected;
  ASSERT_EQ(connected.addIn->OnConnection(connected.vbe.Get(), 0, nullptr, connected.custom.Get()),
            S_OK);
  EXPECT_EQ(MenuItems(*connected.ide), 1U);
  ASSERT_EQ(connected.addIn->OnDisconnection(1, connected.custom.Get()), S_OK);
  EXPECT_EQ(MenuItems(*connected.ide), 0U);
}

// The stand-in IDE counts: while any of its objects is alive, its in-memory model is.
TEST_F(ServerTest, AfterConnectShowDisconnectAndReleaseEveryObjectIsFreed) {
  for (const bool showByClick : {false, true}) {
    SCOPED_TRACE(showByClick ? "shown by the menu item" : "shown by Show");
    std::weak_ptr<MemoryVbe> watched;
    {
      Connected connected;
      watched = connected.ide;
      if (showByClick) {
        const auto bar = connected.ide->Bars()->Find("Add-Ins");
        connected.ide->EventSources()->ClickControl(bar->ControlList()->All().at(0));
      } else {
        com::ComPtr<IDispatch> dispatch;
        ASSERT_EQ(connected.addIn.As(&dispatch), S_OK);
        com::CallMethod(dispatch.Get(), L"Show");
      }
      ASSERT_TRUE(WindowShown(*connected.ide));
      ASSERT_EQ(connected.addIn->OnDisconnection(1, connected.custom.Get()), S_OK);
      EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);  // the IDE still holds the add-in and document
    }
    EXPECT_TRUE(watched.expired()) << "the IDE's objects are still alive";
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  }
}

TEST_F(ServerTest, ObjectsMadeAndReleasedOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 100;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures] {
      const com::ComApartment apartment;
      for (int round = 0; round < kRounds; ++round) {
        for (const wchar_t* progId : {L"Tessaly.Connect", L"Tessaly.udUI"}) {
          com::ComPtr<IDispatch> object;
          if (FAILED(CoCreateInstance(ClsidOfProgId(progId), nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&object)))) {
            ++failures;
            continue;
          }
          DISPID id = 0;
          LPOLESTR names[] = {const_cast<LPOLESTR>(L"VBInstance")};
          com::Variant result;
          DISPPARAMS none{};
          if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) ||
              FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                    result.Out(), nullptr, nullptr))) {
            ++failures;
          }
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

// The document made in this program's own module (the DLL's objects are the DLL's to reach), as
// IOleObject::Close will make it let go of the IDE.
TEST(DocumentObject, ReleasingItsHostReferencesLetsTheIdeGo) {
  const com::ComApartment apartment;
  std::weak_ptr<MemoryVbe> watched;
  com::ComPtr<_udUI> document;
  ASSERT_EQ(CreateDocumentObject(IID_PPV_ARGS(&document)), S_OK);
  {
    auto ide = IdeBuilder().Project("Project1").Build();
    watched = ide;
    com::ComPtr<IDispatch> vbe = standin::MakeVbe(ide);
    ASSERT_EQ(document->putref_VBInstance(vbe.Get()), S_OK);
    const auto projects = com::GetProperty(vbe.Get(), L"VBProjects").AsDispatch();
    ASSERT_EQ(document->putref_Prjs(projects.Get()), S_OK);
  }
  ASSERT_FALSE(watched.expired());  // the document holds the IDE

  EXPECT_EQ(ReleaseHostReferences(document.Get()), S_OK);
  EXPECT_TRUE(watched.expired());
  IDispatch* reference = nullptr;
  ASSERT_EQ(document->get_VBInstance(&reference), S_OK);
  EXPECT_EQ(reference, nullptr);
  ASSERT_EQ(document->get_Prjs(&reference), S_OK);
  EXPECT_EQ(reference, nullptr);

  // Only the module's own documents have references to let go of.
  auto other = IdeBuilder().Build();
  EXPECT_EQ(ReleaseHostReferences(standin::MakeVbe(other).Get()), E_NOINTERFACE);
  EXPECT_EQ(ReleaseHostReferences(nullptr), E_NOINTERFACE);
}

}  // namespace
}  // namespace tessaly::addin::win32::testing
