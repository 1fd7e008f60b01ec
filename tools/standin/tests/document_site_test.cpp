// The tool window's document site as a container: a control activated in place and a document
// activated through IOleDocumentSite, each followed through the calls the container makes, with
// every reference let go at the end.

#include "tools/standin/app/document_site.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::standin::app {
namespace {

// An OLE object that records what its container asks of it. As a document it asks its site to
// activate it (ActivateMe) and serves one view of itself; as a control it activates in place.
class FakeObject : public com::ComObject<IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                                         IOleDocument, IOleDocumentView> {
 public:
  enum class Kind { Control, Document, NotOle };
  explicit FakeObject(Kind kind) : kind_(kind) {}

  std::vector<std::string> calls;
  com::ComPtr<IOleClientSite> site;
  com::ComPtr<IOleInPlaceSite> viewSite;
  HWND window = nullptr;
  RECT rect{};

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* client) override {
    calls.push_back(client != nullptr ? "SetClientSite" : "SetClientSite(null)");
    site = client;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** client) override {
    *client = site.Get();
    if (site) {
      site->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override {
    calls.push_back("SetHostNames");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    calls.push_back("Close");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* client, LONG, HWND parent,
                                   LPCRECT) override {
    calls.push_back("DoVerb(" + std::to_string(verb) + ")");
    if (kind_ == Kind::Document) {
      com::ComPtr<IOleDocumentSite> documentSite;
      if (SUCCEEDED(client->QueryInterface(IID_PPV_ARGS(&documentSite)))) {
        return documentSite->ActivateMe(nullptr);
      }
      return E_FAIL;
    }
    com::ComPtr<IOleInPlaceSite> inPlace;
    if (FAILED(client->QueryInterface(IID_PPV_ARGS(&inPlace))) ||
        inPlace->CanInPlaceActivate() != S_OK) {
      return E_FAIL;
    }
    inPlace->OnInPlaceActivate();
    ActivateOn(inPlace.Get(), parent);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
  // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* handle) override {
    *handle = window;
    return window != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
    calls.push_back("InPlaceDeactivate");
    DestroyOwnWindow();
    com::ComPtr<IOleInPlaceSite> inPlace;
    if (site && SUCCEEDED(site.As(&inPlace))) {
      inPlace->OnInPlaceDeactivate();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override {
    calls.push_back("UIDeactivate");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
    calls.push_back("SetObjectRects");
    rect = *position;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override {
    calls.push_back("TranslateAccelerator");
    return message->wParam == VK_RETURN ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  // IOleDocument
  HRESULT STDMETHODCALLTYPE CreateView(IOleInPlaceSite* inPlace, IStream*, DWORD,
                                       IOleDocumentView** view) override {
    calls.push_back("CreateView");
    viewSite = inPlace;
    *view = this;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDocMiscStatus(DWORD* status) override {
    *status = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumViews(IEnumOleDocumentViews**, IOleDocumentView**) override {
    return E_NOTIMPL;
  }
  // IOleDocumentView
  HRESULT STDMETHODCALLTYPE SetInPlaceSite(IOleInPlaceSite* inPlace) override {
    calls.push_back(inPlace != nullptr ? "SetInPlaceSite" : "SetInPlaceSite(null)");
    viewSite = inPlace;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetInPlaceSite(IOleInPlaceSite** inPlace) override {
    *inPlace = viewSite.Get();
    if (viewSite) {
      viewSite->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDocument(IUnknown** document) override {
    *document = static_cast<IOleObject*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetRect(LPRECT view) override {
    calls.push_back("SetRect");
    rect = *view;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRect(LPRECT view) override {
    *view = rect;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetRectComplex(LPRECT, LPRECT, LPRECT, LPRECT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Show(BOOL show) override {
    calls.push_back(show ? "Show(1)" : "Show(0)");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UIActivate(BOOL activate) override {
    calls.push_back(activate ? "UIActivate(1)" : "UIActivate(0)");
    if (activate && viewSite) {
      HWND parent = nullptr;
      viewSite->GetWindow(&parent);
      ActivateOn(viewSite.Get(), parent);
    } else if (!activate) {
      DestroyOwnWindow();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Open() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CloseView(DWORD) override {
    calls.push_back("CloseView");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SaveViewState(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ApplyViewState(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IOleInPlaceSite*, IOleDocumentView**) override {
    return E_NOTIMPL;
  }

 private:
  ~FakeObject() override { DestroyOwnWindow(); }

  void* Interface(REFIID iid) override {
    if (iid == IID_IUnknown) {
      return static_cast<IOleObject*>(this);
    }
    if (kind_ == Kind::NotOle) {
      return nullptr;
    }
    if (iid == IID_IOleObject) {
      return static_cast<IOleObject*>(this);
    }
    if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) {
      return static_cast<IOleInPlaceObject*>(this);
    }
    if (iid == IID_IOleInPlaceActiveObject) {
      return static_cast<IOleInPlaceActiveObject*>(this);
    }
    if (kind_ == Kind::Document && iid == IID_IOleDocument) {
      return static_cast<IOleDocument*>(this);
    }
    if (kind_ == Kind::Document && iid == IID_IOleDocumentView) {
      return static_cast<IOleDocumentView*>(this);
    }
    return nullptr;
  }

  // The window context as an in-place object asks for it; the child window on the site's window.
  void ActivateOn(IOleInPlaceSite* inPlace, HWND parent) {
    com::ComPtr<IOleInPlaceFrame> frame;
    com::ComPtr<IOleInPlaceUIWindow> document;
    RECT position{};
    RECT clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof(info);
    inPlace->GetWindowContext(&frame, &document, &position, &clip, &info);
    calls.push_back("GetWindowContext");
    window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                             nullptr, nullptr, nullptr);
    if (frame) {
      frame->SetActiveObject(this, L"");
    }
    inPlace->OnUIActivate();
  }
  void DestroyOwnWindow() {
    if (window != nullptr) {
      DestroyWindow(window);
      window = nullptr;
    }
  }

  Kind kind_;
};

class DocumentSiteTest : public ::testing::Test {
 protected:
  DocumentSiteTest()
      : frame_(CreateWindowExW(0, L"STATIC", L"Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr)),
        site_(new DocumentSite(frame_, L"Tool window")) {}
  ~DocumentSiteTest() override { DestroyWindow(frame_); }

  com::ComPtr<FakeObject> Make(FakeObject::Kind kind) {
    return com::ComPtr<FakeObject>(new FakeObject(kind));
  }
  RECT ClientArea() const {
    RECT area{};
    GetClientRect(frame_, &area);
    return area;
  }
  // The object's reference count, read as AddRef and Release leave it.
  static ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
  }

  HWND frame_;
  com::ComPtr<DocumentSite> site_;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DocumentSiteTest, AControlActivatesInPlaceFollowsTheFrameAndIsLetGoAtClose) {
  auto control = Make(FakeObject::Kind::Control);
  std::wstring why;
  ASSERT_TRUE(site_->Activate(static_cast<IOleObject*>(control.Get()), why));
  EXPECT_STREQ(site_->Way(), "in place");
  EXPECT_EQ(GetParent(control->window), frame_);

  MoveWindow(frame_, 0, 0, 420, 260, FALSE);
  site_->Resize();
  EXPECT_TRUE(SameRect(control->rect, ClientArea()));

  MSG enter{control->window, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  MSG other{control->window, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_TRUE(site_->PreTranslate(enter));
  EXPECT_FALSE(site_->PreTranslate(other));

  site_->Close();
  EXPECT_EQ(control->calls,
            (std::vector<std::string>{
                "SetClientSite", "SetHostNames", "DoVerb(-1)", "GetWindowContext", "SetObjectRects",
                "SetObjectRects", "TranslateAccelerator", "TranslateAccelerator", "UIDeactivate",
                "InPlaceDeactivate", "Close", "SetClientSite(null)"}));
  EXPECT_FALSE(site_->Active());
  EXPECT_FALSE(site_->PreTranslate(enter));
  EXPECT_EQ(References(static_cast<IOleObject*>(control.Get())), 1U);
}

TEST_F(DocumentSiteTest, ADocumentIsActivatedThroughItsSiteAndAView) {
  auto document = Make(FakeObject::Kind::Document);
  std::wstring why;
  ASSERT_TRUE(site_->Activate(static_cast<IOleObject*>(document.Get()), why));
  EXPECT_STREQ(site_->Way(), "document");
  EXPECT_EQ(GetParent(document->window), frame_);
  EXPECT_TRUE(SameRect(document->rect, ClientArea()));

  MoveWindow(frame_, 0, 0, 500, 300, FALSE);
  site_->Resize();
  EXPECT_TRUE(SameRect(document->rect, ClientArea()));

  site_->Close();
  EXPECT_EQ(document->calls,
            (std::vector<std::string>{"SetClientSite", "SetHostNames", "DoVerb(-1)", "CreateView",
                                      "UIActivate(1)", "GetWindowContext", "SetRect", "Show(1)",
                                      "SetRect", "SetRect", "UIActivate(0)", "Show(0)", "CloseView",
                                      "SetInPlaceSite(null)", "Close", "SetClientSite(null)"}));
  EXPECT_EQ(document->window, nullptr);
  EXPECT_EQ(References(static_cast<IOleObject*>(document.Get())), 1U);
}

TEST_F(DocumentSiteTest, AnObjectThatIsNoOleObjectIsRefusedWithAReason) {
  auto plain = Make(FakeObject::Kind::NotOle);
  std::wstring why;
  EXPECT_FALSE(site_->Activate(static_cast<IOleObject*>(plain.Get()), why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(site_->Activate(nullptr, why));
  EXPECT_TRUE(plain->calls.empty());
  site_->Close();  // nothing to close: no call, no failure
  EXPECT_EQ(References(static_cast<IOleObject*>(plain.Get())), 1U);
}

}  // namespace
}  // namespace tessaly::standin::app
