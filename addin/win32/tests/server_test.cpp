// Tessaly.dll as the IDE and other clients meet it: objects made by ProgID through COM, the
// connection interface through the vtable and through IDispatch, driven by the stand-in IDE; the
// document the IDE creates for the tool window; unloading; error descriptions; a VBScript client.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/win32/extensibility_h.h"
#include "addin/win32/tessaly_h.h"
#include "addin/win32/tests/support.h"
#include "com/com.h"
#include "com/dispatch.h"
#include "com/unicode.h"
#include "host/error.h"
#include "host/memory/testing/builder.h"
#include "host/win32/tests/message_box_watcher.h"
#include "tools/standin/standin.h"

namespace tessaly::addin::win32::testing {
namespace {

using com::Bstr;
using com::ComPtr;
using com::GetProperty;
using com::Variant;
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

TEST_F(ServerTest, AnIdeErrorDuringTheConnectionShowsItsDescriptionInAMessageBox) {
  auto ide = Ide();
  ide->Failures().FailOn("Events.CommandBarEvents", "Events are not available now");
  com::ComPtr<IDispatch> vbe = standin::MakeVbe(ide);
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

}  // namespace
}  // namespace tessaly::addin::win32::testing
