// The finder window as containers host it: Wine's ATL control container (an independent client)
// by the ProgID, and a container of our own that calls the site interfaces the way the IDE's
// tool-window frame does, once as a control container and once as a document container. The
// window is driven by messages as a user drives it and its tree is read back and compared with
// the portable result tree of the same search over the sample group.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// clang-format off
#include "com/win.h"
#include <commctrl.h>
#include <docobj.h>
// clang-format on

#include "addin/win32/tessaly_h.h"
#include "addin/win32/tests/support.h"
#include "addin/win32/tests/window_support.h"
#include "com/com_object.h"
#include "com/handles.h"
#include "com/unicode.h"
#include "finder/udui.h"
#include "finder/win32/control_ids.h"
#include "host/memory/ide.h"
#include "host/memory/testing/failing_ide.h"
#include "host/win32/tests/message_box_watcher.h"
#include "tools/standin/standin.h"

namespace tessaly::addin::win32::testing {
namespace {

using com::ComPtr;
using namespace finder::win32;  // NOLINT(google-build-using-namespace): the control identifiers

constexpr DWORD kMiscStatus = 0x20191;
const std::wstring kAppKey = L"Software\\VB and VBA Program Settings\\Tessaly";

// A container's site in the manner of the IDE's tool-window frame: one window, an in-place site
// with a frame, a control site, and (for a document container) a document site that activates
// the document's view itself. Every call it receives is noted in order.
class TestSite final : public com::ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame,
                                             IOleControlSite, IOleDocumentSite> {
 public:
  TestSite(HWND window, bool documentSite) : window_(window), documentSite_(documentSite) {}

  ULONG References() {
    AddRef();
    return Release();
  }

  std::vector<std::string> calls;
  ComPtr<IOleInPlaceActiveObject> active;
  ComPtr<IOleDocumentView> view;

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return Note("ShowObject"); }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return Note("CanInPlaceActivate"); }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return Note("OnInPlaceActivate"); }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return Note("OnUIActivate"); }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                             LPRECT place, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override {
    Note("GetWindowContext");
    *frame = this;
    AddRef();
    *doc = nullptr;
    GetClientRect(window_, place);
    *clip = *place;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return Note("OnUIDeactivate"); }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return Note("OnInPlaceDeactivate"); }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow, IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
    return INPLACE_E_NOTOOLSPACE;
  }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    active = object;
    return Note(object != nullptr ? "SetActiveObject" : "SetActiveObject(NULL)");
  }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IOleControlSite
  HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** control) override {
    *control = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message, DWORD) override {
    calls.push_back("ControlSite::TranslateAccelerator " + std::to_string(message->wParam));
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE OnFocus(BOOL focus) override {
    return Note(focus != FALSE ? "OnFocus(TRUE)" : "OnFocus(FALSE)");
  }
  HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override { return E_NOTIMPL; }

  // IOleDocumentSite: the container's side of the document view protocol.
  HRESULT STDMETHODCALLTYPE ActivateMe(IOleDocumentView* toActivate) override {
    Note("ActivateMe");
    view = toActivate;
    if (!view) {
      return E_NOTIMPL;
    }
    RECT client{};
    GetClientRect(window_, &client);
    HRESULT hr = view->SetInPlaceSite(this);
    if (SUCCEEDED(hr)) {
      hr = view->UIActivate(TRUE);
    }
    if (SUCCEEDED(hr)) {
      hr = view->SetRect(&client);
    }
    if (SUCCEEDED(hr)) {
      hr = view->Show(TRUE);
    }
    return hr;
  }

 private:
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
      return static_cast<IOleClientSite*>(this);
    }
    if (IsEqualIID(iid, IID_IOleInPlaceSite)) {
      return static_cast<IOleInPlaceSite*>(this);
    }
    if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceUIWindow) ||
        IsEqualIID(iid, IID_IOleInPlaceFrame)) {
      return static_cast<IOleInPlaceFrame*>(this);
    }
    if (IsEqualIID(iid, IID_IOleControlSite)) {
      return static_cast<IOleControlSite*>(this);
    }
    if (documentSite_ && IsEqualIID(iid, IID_IOleDocumentSite)) {
      return static_cast<IOleDocumentSite*>(this);
    }
    return nullptr;
  }

  HRESULT Note(const char* call) {
    calls.emplace_back(call);
    return S_OK;
  }

  HWND window_;
  bool documentSite_;
};

// A top-level window that stands for the tool window the document is shown in.
class HostWindow {
 public:
  HostWindow(int width, int height)
      : window_(CreateWindowExW(0, L"STATIC", L"Orvik Code Finder",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 20, 20, width,
                                height, nullptr, nullptr, nullptr, nullptr)) {
    SetForegroundWindow(window_.Get());
    PumpMessages();
  }
  HWND Get() const { return window_.Get(); }
  void Resize(int width, int height) {
    SetWindowPos(window_.Get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
  }
  SIZE Client() const {
    RECT client{};
    GetClientRect(window_.Get(), &client);
    return {client.right, client.bottom};
  }
  int Children() const {
    int count = 0;
    for (HWND child = GetWindow(window_.Get(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      ++count;
    }
    return count;
  }

 private:
  com::UniqueHwnd window_;
};

// The image-list indexes of the closed and the open folder.
constexpr int kClosedFolder = 15;
constexpr int kOpenFolder = 16;

int ImageOf(HWND tree, HTREEITEM item) {
  TVITEMW query{};
  query.mask = TVIF_IMAGE | TVIF_HANDLE;
  query.hItem = item;
  TreeView_GetItem(tree, &query);
  return query.iImage;
}

bool Expanded(HWND tree, HTREEITEM item) {
  return (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

SIZE ClientOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.Register(), S_OK);
    RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey.c_str());
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey.c_str());
    EXPECT_EQ(server_.Unregister(), S_OK);
  }

  static ComPtr<IOleObject> CreateDocument() {
    ComPtr<IOleObject> object;
    EXPECT_EQ(CoCreateInstance(CLSID_udUI, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)),
              S_OK);
    return object;
  }

  // Hands the document the stand-in IDE with the sample group, as Show does.
  void ConnectSample(IUnknown* object) {
    ide_ = SampleIde();
    failing_ = std::make_shared<host::memory::FailingVbe>(ide_);
    vbe_ = standin::MakeVbe(failing_);
    ComPtr<_udUI> document;
    ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(&document)), S_OK);
    ASSERT_EQ(document->putref_VBInstance(vbe_.Get()), S_OK);
  }

  // Activates the document in the site's window as the IDE's frame does.
  static void Activate(IOleObject* object, TestSite* site, HWND window) {
    DWORD misc = 0;
    ASSERT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    EXPECT_EQ(misc, kMiscStatus);
    ASSERT_EQ(object->SetClientSite(site), S_OK);
    ASSERT_EQ(object->SetHostNames(L"Tessaly tests", L"Orvik Code Finder"), S_OK);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, window, &client), S_OK);
    PumpMessages();
  }

  // Ends the hosting as the IDE's frame does: deactivation, a NULL client site, then Close.
  static void Deactivate(IOleObject* object) {
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(object->QueryInterface(IID_PPV_ARGS(&inPlace)), S_OK);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
  }

  com::ComApartment apartment_;
  LoadedServer server_;
  std::shared_ptr<host::memory::MemoryVbe> ide_;
  std::shared_ptr<host::memory::FailingVbe> failing_;  // between the stand-in and ide_
  ComPtr<IDispatch> vbe_;
};

// Wine's ATL control container: the control made by its ProgID in a window of ours.
class AtlContainer {
 public:
  AtlContainer() : atl_(LoadLibraryW(L"atl.dll")) {
    if (atl_ == nullptr) {
      return;
    }
    auto init = Entry<BOOL(WINAPI*)()>("AtlAxWinInit");
    create_ = Entry<Create>("AtlAxCreateControl");
    getControl_ = Entry<GetControl>("AtlAxGetControl");
    // A second AtlAxWinInit in the process finds its window class taken and says FALSE.
    ready_ = init != nullptr && create_ != nullptr && getControl_ != nullptr &&
             (init() != FALSE || Registered(L"AtlAxWin"));
  }
  AtlContainer(const AtlContainer&) = delete;
  AtlContainer& operator=(const AtlContainer&) = delete;
  ~AtlContainer() {
    if (atl_ != nullptr) {
      FreeLibrary(atl_);
    }
  }

  bool Ready() const { return ready_; }
  // Hosts the document in window; the container lets go of it when the window is destroyed.
  HRESULT Host(HWND window, ComPtr<IUnknown>& container) const {
    return create_(L"Tessaly.udUI", window, nullptr, &container);
  }
  HRESULT Control(HWND window, ComPtr<IUnknown>& control) const {
    return getControl_(window, &control);
  }

 private:
  using Create = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**);
  using GetControl = HRESULT(WINAPI*)(HWND, IUnknown**);
  bool Registered(const wchar_t* name) const {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return GetClassInfoExW(atl_, name, &info) != FALSE ||
           GetClassInfoExW(nullptr, name, &info) != FALSE;
  }
  template <class Function>
  Function Entry(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(atl_, name)));
  }

  HMODULE atl_;
  Create create_ = nullptr;
  GetControl getControl_ = nullptr;
  bool ready_ = false;
};

TEST_F(WindowTest, AtlHostsTheControlByItsProgIdAndShowsTheSearch) {
  const AtlContainer atl;
  ASSERT_TRUE(atl.Ready());
  {
    HostWindow host(520, 420);
    ComPtr<IUnknown> container;
    ASSERT_EQ(atl.Host(host.Get(), container), S_OK);
    PumpMessages();
    ComPtr<IUnknown> control;
    ASSERT_EQ(atl.Control(host.Get(), control), S_OK);
    ConnectSample(control.Get());

    HWND view = FindView(host.Get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetParent(view), host.Get());
    EXPECT_NE(IsWindowVisible(view), FALSE);
    EXPECT_EQ(ClientOf(view).cx, host.Client().cx);
    host.Resize(640, 480);
    EXPECT_EQ(ClientOf(view).cx, host.Client().cx);
    EXPECT_EQ(ClientOf(view).cy, host.Client().cy);

    SetFocus(Control(view, kIdCombo1));
    TypeText(L"Balance", nullptr);
    SendMessageW(Control(view, kIdSearch), BM_CLICK, 0, 0);
    PumpMessages();
    const std::string expected = PortableSearchOutline("Balance");
    ASSERT_NE(expected.find("hits found."), std::string::npos) << expected;
    EXPECT_EQ(TreeViewOutline(Control(view, kIdTreeView1)), expected);

    // Our own loop here offers no key to the control first: Tab and Enter still work.
    HWND combo = Control(view, kIdCombo1);
    SetFocus(combo);
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    TypeText(L"Ba", nullptr);  // the search box changed: the results are gone
    EXPECT_EQ(TreeView_GetCount(Control(view, kIdTreeView1)), 0U);
    PressKey(VK_RETURN, nullptr);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(TreeViewOutline(Control(view, kIdTreeView1)), PortableSearchOutline("Ba"));
    SetFocus(combo);
    PressKey(VK_TAB, nullptr);
    EXPECT_EQ(GetFocus(), Control(view, kIdWholeWord));
    PressKey(VK_TAB, nullptr, true);
    EXPECT_EQ(GetParent(GetFocus()), combo);

    DestroyWindow(host.Get());
    PumpMessages();
    EXPECT_EQ(IsWindow(view), FALSE);
  }
}

// The top-level windows of this thread (a view's tooltip window among them, which is owned by
// the container's top-level window) and the process's GDI objects.
struct GuiResources {
  int windows = 0;
  DWORD gdiObjects = 0;
};

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

DWORD GdiObjects() {
  const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (counted != 0) {
    return counted;
  }
  // Wine's GetGuiResources counts nothing. Its GDI handles are found by their table index alone
  // when their high word (the generation) is 0: the live objects are counted index by index.
  DWORD live = 0;
  for (std::uintptr_t index = 4; index <= 0xFFFF; index += 4) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle value made from its index
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) {
      ++live;
    }
  }
  return live;
}

GuiResources CurrentGuiResources() {
  GuiResources resources;
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow,
                    reinterpret_cast<LPARAM>(&resources.windows));
  resources.gdiObjects = GdiObjects();
  return resources;
}

// Each activation makes the view with its windows, fonts, icons and images; each close must take
// all of them away again, in an independent container and in one like the IDE's frame.
TEST_F(WindowTest, AHundredActivationsAndClosesLeaveNoWindowOrGdiObjectBehind) {
  {
    // The count of GDI objects is real: one more font shows.
    const DWORD before = CurrentGuiResources().gdiObjects;
    const com::UniqueHfont font(CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                            DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    ASSERT_EQ(CurrentGuiResources().gdiObjects, before + 1);
  }
  const AtlContainer atl;
  ASSERT_TRUE(atl.Ready());
  // One top-level window for all the activations: it owns each view's tooltip window.
  HostWindow host(400, 300);
  const struct {
    const char* container;
    std::function<void()> cycle;
  } cases[] = {
      {"ATL",
       [&] {
         // A child window of the one top-level window holds the control each time.
         com::UniqueHwnd holder(CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400,
                                                300, host.Get(), nullptr, nullptr, nullptr));
         ComPtr<IUnknown> container;
         ASSERT_EQ(atl.Host(holder.Get(), container), S_OK);
         PumpMessages();
         ASSERT_NE(FindView(holder.Get()), nullptr);
         holder.Reset();
         PumpMessages();
       }},
      {"the IDE's frame",
       [&] {
         ComPtr<TestSite> site(new TestSite(host.Get(), false));
         ComPtr<IOleObject> object = CreateDocument();
         Activate(object.Get(), site.Get(), host.Get());
         ASSERT_NE(FindView(host.Get()), nullptr);
         Deactivate(object.Get());
         site->active.Reset();
         PumpMessages();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    c.cycle();  // what the first activation sets up once (classes, the common controls' caches)
    const GuiResources before = CurrentGuiResources();
    for (int i = 0; i < 100; ++i) {
      c.cycle();
    }
    const GuiResources after = CurrentGuiResources();
    EXPECT_EQ(after.windows, before.windows);
    // Caches of the system may keep a few objects, never one or more an activation.
    EXPECT_LT(after.gdiObjects, before.gdiObjects + 10);
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  }
}

// The activation the IDE's frame makes, step by step, and nothing left behind after Close.
TEST_F(WindowTest, AControlContainerShowsTheViewOnItsWindowAndGetsEverythingBack) {
  const auto before = Snapshot(HKEY_CURRENT_USER, L"Software");
  HostWindow host(500, 400);
  ComPtr<TestSite> site(new TestSite(host.Get(), false));
  HWND view = nullptr;
  {
    ComPtr<IOleObject> object = CreateDocument();
    Activate(object.Get(), site.Get(), host.Get());
    EXPECT_EQ(site->calls, (std::vector<std::string>{
                               "CanInPlaceActivate", "OnInPlaceActivate", "GetWindowContext",
                               "OnUIActivate", "SetActiveObject", "OnFocus(TRUE)", "ShowObject"}));
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(object.As(&inPlace), S_OK);
    ASSERT_EQ(inPlace->GetWindow(&view), S_OK);
    EXPECT_EQ(view, FindView(host.Get()));
    EXPECT_EQ(GetParent(view), host.Get());
    EXPECT_EQ(ClientOf(view).cx, host.Client().cx);
    EXPECT_TRUE(site->active);

    // The view follows its window's size, also below the minimum size, where it scrolls.
    host.Resize(700, 500);
    EXPECT_EQ(ClientOf(view).cx, host.Client().cx);
    EXPECT_EQ(GetWindowLongW(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    host.Resize(150, 90);
    EXPECT_EQ(GetWindowLongW(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
    RECT place{0, 0, 300, 200};
    EXPECT_EQ(inPlace->SetObjectRects(&place, &place), S_OK);

    site->calls.clear();
    Deactivate(object.Get());
    EXPECT_EQ(site->calls, (std::vector<std::string>{"SetActiveObject(NULL)", "OnFocus(FALSE)",
                                                     "OnUIDeactivate", "OnInPlaceDeactivate"}));
    EXPECT_EQ(IsWindow(view), FALSE);
    EXPECT_EQ(host.Children(), 0);
  }
  site->active.Reset();
  EXPECT_EQ(site->References(), 1U);
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
  EXPECT_EQ(Snapshot(HKEY_CURRENT_USER, L"Software"), before);
}

TEST_F(WindowTest, ADocumentContainerActivatesTheDocumentsViewThroughActivateMe) {
  HostWindow host(500, 400);
  ComPtr<TestSite> site(new TestSite(host.Get(), true));
  {
    ComPtr<IOleObject> object = CreateDocument();
    Activate(object.Get(), site.Get(), host.Get());
    ASSERT_TRUE(site->view);
    EXPECT_EQ(site->calls.front(), "ActivateMe");
    ComPtr<IUnknown> document;
    ASSERT_EQ(site->view->GetDocument(&document), S_OK);
    ComPtr<IUnknown> identity;
    object.As(&identity);
    EXPECT_EQ(document, identity);
    ComPtr<IOleDocument> asDocument;
    ASSERT_EQ(object.As(&asDocument), S_OK);
    DWORD status = 0;
    EXPECT_EQ(asDocument->GetDocMiscStatus(&status), S_OK);

    HWND view = FindView(host.Get());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(IsWindowVisible(view), FALSE);
    host.Resize(620, 460);
    EXPECT_EQ(ClientOf(view).cx, host.Client().cx);
    RECT smaller{0, 0, 400, 300};
    EXPECT_EQ(site->view->SetRect(&smaller), S_OK);
    EXPECT_EQ(ClientOf(view).cx, 400);

    EXPECT_EQ(site->view->UIActivate(FALSE), S_OK);
    EXPECT_EQ(site->view->CloseView(0), S_OK);
    EXPECT_EQ(IsWindow(view), FALSE);
    site->view.Reset();
    EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(host.Children(), 0);
  }
  site->active.Reset();
  EXPECT_EQ(site->References(), 1U);
  EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

// A user at the window in a container that leaves the keys to the active object: typing, Enter,
// Tab, the toggles, the tree's nodes and the two walk buttons.
TEST_F(WindowTest, AUserSearchesTheSampleGroupWithKeysAndClicks) {
  HostWindow host(560, 480);
  ComPtr<TestSite> site(new TestSite(host.Get(), false));
  ComPtr<IOleObject> object = CreateDocument();
  ConnectSample(object.Get());
  Activate(object.Get(), site.Get(), host.Get());
  ComPtr<IOleInPlaceActiveObject> active = site->active;
  ASSERT_TRUE(active);
  HWND view = FindView(host.Get());
  HWND combo = Control(view, kIdCombo1);
  HWND tree = Control(view, kIdTreeView1);

  // Typing reaches the box; Enter searches and inserts nothing.
  SetFocus(combo);
  TypeText(L"Balance", active.Get());
  PressKey(VK_RETURN, active.Get());
  wchar_t text[64] = {};
  GetWindowTextW(combo, text, 64);
  EXPECT_STREQ(text, L"Balance");
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(TreeViewOutline(tree), PortableSearchOutline("Balance"));
  EXPECT_EQ(GetFocus(), tree);                              // a search with text ends in the tree
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));  // the busy pointer is gone again

  // A search the IDE fails: the user reads why, and the pointer is back.
  failing_->Failures().FailOn("VBProjects.Enumerate", "Project collection unavailable");
  {
    host::win32::testing::MessageBoxWatcher watcher;
    SendMessageW(Control(view, kIdSearch), BM_CLICK, 0, 0);
    PumpMessages(active.Get());
    EXPECT_EQ(watcher.Seen().caption, L"Tessaly");
    EXPECT_EQ(watcher.Seen().text, L"Project collection unavailable");
  }
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  failing_->Failures().Clear("VBProjects.Enumerate");
  SetFocus(combo);
  PressKey(VK_RETURN, active.Get());
  EXPECT_EQ(TreeViewOutline(tree), PortableSearchOutline("Balance"));

  // Tab visits the controls in tab order, Shift+Tab goes back.
  const int order[] = {kIdSearch,        kIdCombo1,         kIdWholeWord,    kIdMatchCase,
                       kIdPatternSearch, kIdShowProcedures, kIdClearHistory, kIdExpand,
                       kIdCollapse,      kIdTreeView1};
  for (const int id : order) {
    PressKey(VK_TAB, active.Get());
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == Control(view, id) || GetParent(focus) == Control(view, id)) << id;
  }
  PressKey(VK_TAB, active.Get(), true);
  EXPECT_EQ(GetFocus(), Control(view, kIdCollapse));
  // Escape with no list open is the container's.
  site->calls.clear();
  PressKey(VK_ESCAPE, active.Get());
  ASSERT_FALSE(site->calls.empty());
  for (const std::string& call : site->calls) {
    EXPECT_EQ(call, "ControlSite::TranslateAccelerator " + std::to_string(VK_ESCAPE));
  }

  // A toggle looks pressed while on and stores each click.
  HWND matchCase = Control(view, kIdMatchCase);
  SendMessageW(matchCase, BM_CLICK, 0, 0);
  PumpMessages(active.Get());
  EXPECT_EQ(SendMessageW(matchCase, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kAppKey + L"\\Settings", L"Match Case"), L"1");
  EXPECT_EQ(GetParent(GetFocus()), combo);  // the click leaves the focus in the search box
  SendMessageW(matchCase, BM_CLICK, 0, 0);
  PumpMessages(active.Get());
  EXPECT_EQ(SendMessageW(matchCase, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kAppKey + L"\\Settings", L"Match Case"), L"0");

  // The group folders open and close with their nodes, from the arrow keys and the buttons.
  HTREEITEM project = FindTreeItem(tree, L"Ledger");
  ASSERT_NE(project, nullptr);
  SetFocus(tree);
  ClickTreeItem(tree, project, active.Get());
  EXPECT_EQ(TreeView_GetSelection(tree), project);
  PressKey(VK_RIGHT, active.Get());  // opens the project
  PressKey(VK_DOWN, active.Get());   // its first group
  HTREEITEM group = TreeView_GetSelection(tree);
  ASSERT_EQ(TreeView_GetParent(tree, group), project);
  EXPECT_EQ(ImageOf(tree, group), kClosedFolder);
  PressKey(VK_RIGHT, active.Get());
  EXPECT_EQ(ImageOf(tree, group), kOpenFolder);
  EXPECT_TRUE(Expanded(tree, group));
  PressKey(VK_LEFT, active.Get());
  EXPECT_EQ(ImageOf(tree, group), kClosedFolder);
  EXPECT_FALSE(Expanded(tree, group));

  ClickTreeItem(tree, project, active.Get());
  SendMessageW(Control(view, kIdExpand), BM_CLICK, 0, 0);
  PumpMessages(active.Get());
  const std::string outline = TreeViewOutline(tree);
  const std::string ledger = outline.substr(0, outline.find("\nLedgerKit ["));
  EXPECT_EQ(ledger.find(" [15]"), std::string::npos) << ledger;  // no closed group left
  EXPECT_NE(ledger.find(" [16] expanded"), std::string::npos) << ledger;
  EXPECT_EQ(GetFocus(), tree);
  SendMessageW(Control(view, kIdCollapse), BM_CLICK, 0, 0);
  PumpMessages(active.Get());
  EXPECT_EQ(TreeViewOutline(tree).find("expanded"), std::string::npos);

  // A click on a hit selects it in the code pane of its component.
  SendMessageW(Control(view, kIdExpand), BM_CLICK, 0, 0);
  PumpMessages(active.Get());
  HTREEITEM hit =
      TreeView_GetChild(tree, TreeView_GetChild(tree, TreeView_GetChild(tree, project)));
  ASSERT_NE(hit, nullptr);
  ClickTreeItem(tree, hit, active.Get());
  EXPECT_EQ(TreeView_GetSelection(tree), hit);
  wchar_t itemText[256] = {};
  TVITEMW query{};
  query.mask = TVIF_TEXT | TVIF_HANDLE;
  query.hItem = TreeView_GetParent(tree, hit);
  query.pszText = itemText;
  query.cchTextMax = 256;
  TreeView_GetItem(tree, &query);
  const std::string component = com::Narrow(itemText);
  query.hItem = hit;
  TreeView_GetItem(tree, &query);
  const std::string hitText = com::Narrow(itemText);
  auto module = std::dynamic_pointer_cast<host::memory::MemoryCodeModule>(
      ide_->VBProjects()->Item("Ledger")->VBComponents()->Item(component)->CodeModule());
  ASSERT_TRUE(module && PaneOf(*module));
  const auto selection = PaneOf(*module)->CurrentSelection();
  ASSERT_TRUE(selection);
  // The selection is the hit: on its line, the text searched for.
  const std::string line = module->Lines(selection->startLine, 1);
  EXPECT_EQ(line.substr(line.find_first_not_of(' ')), hitText);
  EXPECT_EQ(line.substr(static_cast<std::size_t>(selection->startColumn - 1),
                        static_cast<std::size_t>(selection->endColumn - selection->startColumn)),
            "Balance");

  // A failure of the host reaches the user in a message box and goes no further.
  failing_->Failures().FailOn("CodePane.SetSelection", "Invalid procedure call or argument");
  {
    host::win32::testing::MessageBoxWatcher watcher;
    ClickTreeItem(tree, hit, active.Get());
    EXPECT_EQ(watcher.Seen().caption, L"Tessaly");
    EXPECT_EQ(watcher.Seen().text, L"Invalid procedure call or argument");
  }
  EXPECT_NE(LockWindowUpdate(host.Get()), FALSE);  // no lock was left behind
  LockWindowUpdate(nullptr);

  // Close gives back the IDE's references as well.
  Deactivate(object.Get());
  ComPtr<_udUI> document;
  ASSERT_EQ(object.As(&document), S_OK);
  IDispatch* vbInstance = vbe_.Get();
  EXPECT_EQ(document->get_VBInstance(&vbInstance), S_OK);
  EXPECT_EQ(vbInstance, nullptr);
}

// A container that draws objects that are not active gets the document's picture at any size.
TEST_F(WindowTest, AContainerDrawsTheInactiveDocumentThroughIViewObject) {
  ComPtr<IOleObject> object = CreateDocument();
  ComPtr<IViewObject2> viewObject;
  ASSERT_EQ(object.As(&viewObject), S_OK);
  SIZEL extent{};
  ASSERT_EQ(viewObject->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
  EXPECT_EQ(extent.cx, MulDiv(5205, 2540, 1440));  // the design size in HIMETRIC
  EXPECT_EQ(extent.cy, MulDiv(3435, 2540, 1440));

  com::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, 347, -229, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  com::UniqueHbitmap bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const com::SelectedObject selected(dc.Get(), bitmap.Get());
  const RECTL bounds{0, 0, 347, 229};
  EXPECT_EQ(viewObject->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc.Get(), &bounds,
                             nullptr, nullptr, 0),
            DV_E_DVASPECT);
  EXPECT_EQ(viewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds,
                             nullptr, nullptr, 0),
            E_INVALIDARG);
  ASSERT_EQ(viewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.Get(), &bounds,
                             nullptr, nullptr, 0),
            S_OK);
  GdiFlush();
  // At the design size one pixel is 15 twips: the tree's white inside and the face of a button.
  const auto pixel = [&](int x, int y) {
    return static_cast<const std::uint32_t*>(bits)[y * 347 + x] & 0xFFFFFFU;
  };
  EXPECT_EQ(pixel(80, 150), 0xFFFFFFU);  // inside the tree
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(pixel(250, 150), (GetRValue(face) << 16U) | (GetGValue(face) << 8U) | GetBValue(face));
}

// Calls out of order get error codes, and the object stays usable.
TEST_F(WindowTest, CallsOutOfOrderGetErrorCodes) {
  HostWindow host(400, 300);
  ComPtr<TestSite> site(new TestSite(host.Get(), false));
  ComPtr<IOleObject> object = CreateDocument();
  ComPtr<IOleInPlaceObject> inPlace;
  ComPtr<IOleDocumentView> view;
  ASSERT_EQ(object.As(&inPlace), S_OK);
  ASSERT_EQ(object.As(&view), S_OK);
  RECT client{0, 0, 300, 200};
  HWND window = nullptr;

  EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host.Get(), &client),
            E_UNEXPECTED);
  EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(inPlace->SetObjectRects(&client, &client), OLE_E_NOT_INPLACEACTIVE);
  EXPECT_EQ(inPlace->GetWindow(nullptr), E_POINTER);
  EXPECT_EQ(view->Show(TRUE), E_UNEXPECTED);
  EXPECT_EQ(view->UIActivate(TRUE), E_UNEXPECTED);
  EXPECT_EQ(object->GetExtent(DVASPECT_ICON, nullptr), E_POINTER);
  SIZEL extent{};
  EXPECT_EQ(object->GetExtent(DVASPECT_ICON, &extent), DV_E_DVASPECT);
  EXPECT_EQ(object->Unadvise(1), OLE_E_NOCONNECTION);

  ASSERT_EQ(object->SetClientSite(site.Get()), S_OK);
  const RECT bad[] = {{10, 10, 5, 50}, {0, 40, 100, 20}};  // turned inside out
  for (const RECT& place : bad) {
    EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, host.Get(), &place),
              E_INVALIDARG);
  }
  ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, host.Get(), &client),
            S_OK);
  for (const RECT& place : bad) {
    EXPECT_EQ(inPlace->SetObjectRects(&place, &place), E_INVALIDARG);
  }
  EXPECT_EQ(inPlace->SetObjectRects(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(inPlace->GetWindow(&window), S_OK);

  // The client site goes while the view is up, then Close; and Close twice: the second finds
  // nothing left to release.
  EXPECT_EQ(object->SetClientSite(nullptr), S_OK);
  EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(IsWindow(window), FALSE);
  EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(inPlace->UIDeactivate(), S_OK);
  EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  EXPECT_EQ(site->References(), 1U);
}

// A document made by its class and a site of the IDE's frame on a window, not yet activated.
struct ControlInWindow {
  ControlInWindow() {
    EXPECT_EQ(CoCreateInstance(CLSID_udUI, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)),
              S_OK);
    EXPECT_EQ(object.As(&inPlace), S_OK);
  }
  HostWindow host{400, 300};
  ComPtr<TestSite> site{new TestSite(host.Get(), false)};
  ComPtr<IOleObject> object;
  ComPtr<IOleInPlaceObject> inPlace;
};

// The answers IOleObject documents for verbs: a verb of our own (positive) that the document does
// not know is taken as the primary verb and reported with OLEOBJ_S_INVALIDVERB, a negative one it
// does not know is not implemented; EnumVerbs has no verbs to list.
TEST_F(WindowTest, VerbsGetTheDocumentedAnswers) {
  const ControlInWindow in;
  ASSERT_EQ(in.object->SetClientSite(in.site.Get()), S_OK);
  RECT client{0, 0, 300, 200};
  const struct {
    LONG verb;
    HRESULT result;
    bool activated;
  } cases[] = {
      {42, OLEOBJ_S_INVALIDVERB, true},
      {OLEIVERB_PRIMARY, S_OK, true},
      {OLEIVERB_INPLACEACTIVATE, S_OK, true},
      {OLEIVERB_OPEN, E_NOTIMPL, false},
      {OLEIVERB_DISCARDUNDOSTATE, E_NOTIMPL, false},
      {-42, E_NOTIMPL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    EXPECT_EQ(in.object->DoVerb(c.verb, nullptr, in.site.Get(), 0, in.host.Get(), &client),
              c.result);
    EXPECT_EQ(FindView(in.host.Get()) != nullptr, c.activated);
    EXPECT_EQ(in.inPlace->InPlaceDeactivate(), S_OK);
  }
  auto* verbs = reinterpret_cast<IEnumOLEVERB*>(&client);  // anything but nullptr
  EXPECT_EQ(in.object->EnumVerbs(&verbs), OLEOBJ_E_NOVERBS);
  EXPECT_EQ(verbs, nullptr);
  EXPECT_EQ(in.object->EnumVerbs(nullptr), E_POINTER);
  EXPECT_EQ(in.object->SetClientSite(nullptr), S_OK);
  EXPECT_EQ(in.object->Close(OLECLOSE_NOSAVE), S_OK);
  in.site->active.Reset();
  EXPECT_EQ(in.site->References(), 1U);
}

// Close takes the document from running back to loaded: it keeps its client site, and a DoVerb
// runs it again there. A collapsed dock's empty rectangle is a place like any other.
TEST_F(WindowTest, CloseKeepsTheClientSiteAndAnEmptyRectangleIsAPlace) {
  const ControlInWindow in;
  Activate(in.object.Get(), in.site.Get(), in.host.Get());
  ASSERT_EQ(in.object->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(FindView(in.host.Get()), nullptr);
  ComPtr<IOleClientSite> kept;
  ASSERT_EQ(in.object->GetClientSite(&kept), S_OK);
  EXPECT_EQ(kept.Get(), static_cast<IOleClientSite*>(in.site.Get()));
  kept.Reset();

  RECT client{0, 0, 300, 200};
  ASSERT_EQ(in.object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, in.host.Get(), &client),
            S_OK);
  HWND view = FindView(in.host.Get());
  ASSERT_NE(view, nullptr);
  const auto size = [&] {
    RECT rect{};
    GetWindowRect(view, &rect);
    return std::make_pair(rect.right - rect.left, rect.bottom - rect.top);
  };
  RECT empty{0, 0, 0, 0};
  EXPECT_EQ(in.inPlace->SetObjectRects(&empty, &empty), S_OK);
  EXPECT_EQ(size(), std::make_pair(0L, 0L));
  RECT line{10, 10, 10, 60};
  EXPECT_EQ(in.inPlace->SetObjectRects(&line, &line), S_OK);
  EXPECT_EQ(size(), std::make_pair(0L, 50L));
  EXPECT_EQ(in.inPlace->SetObjectRects(&client, &client), S_OK);
  EXPECT_EQ(size(), std::make_pair(300L, 200L));
  Deactivate(in.object.Get());
  in.site->active.Reset();
  EXPECT_EQ(in.site->References(), 1U);
}

}  // namespace
}  // namespace tessaly::addin::win32::testing
