#include "addin/win32/document_control.h"

#include <cstdio>
#include <string>
#include <utility>

#include "addin/names.h"
#include "addin/win32/server.h"
#include "addin/win32/tessaly_h.h"
#include "com/com_boundary.h"
#include "com/errors.h"
#include "com/type_library.h"

namespace tessaly::addin::win32 {

namespace {

constexpr const wchar_t* kSource = kDocumentProgIdWide;
constexpr LONG kHimetricPerInch = 2540;

// The design size of the document in HIMETRIC.
SIZEL DesignExtent() {
  return {MulDiv(finder::udUI::kDesignWidth, kHimetricPerInch, 1440),
          MulDiv(finder::udUI::kDesignHeight, kHimetricPerInch, 1440)};
}

// A place may be empty (a collapsed dock), but not turned inside out.
bool ValidPlace(const RECT& place) {
  return place.right >= place.left && place.bottom >= place.top;
}

// A debug build logs the container's calls of the activation protocol, in their order.
#ifdef TESSALY_OLE_TRACE
void Trace(const std::string& call) {
  std::fprintf(stderr, "udUI %s\n", call.c_str());
  OutputDebugStringA(call.c_str());
}
#else
void Trace(const std::string& /*call*/) {}
#endif

}  // namespace

DocumentControl::DocumentControl(IUnknown& outer, finder::udUI& document, host::Platform& platform,
                                 std::function<void()> closed)
    : outer_(outer),
      document_(document),
      platform_(platform),
      closed_(std::move(closed)),
      extent_(DesignExtent()) {}

DocumentControl::~DocumentControl() {
  // A container that let go without Close hears nothing more: the object is past its last
  // reference, and a call back into it now would find it half gone.
  parentSubclass_.Reset();
  view_.reset();
}

void* DocumentControl::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IOleObject)) {
    return static_cast<IOleObject*>(this);
  }
  if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
    return static_cast<IOleInPlaceObject*>(this);
  }
  if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
    return static_cast<IOleInPlaceActiveObject*>(this);
  }
  if (IsEqualIID(iid, IID_IOleControl)) {
    return static_cast<IOleControl*>(this);
  }
  if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) {
    return static_cast<IViewObject2*>(this);
  }
  if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
    return static_cast<IPersistStreamInit*>(this);
  }
  if (IsEqualIID(iid, IID_IPersistPropertyBag)) {
    return static_cast<IPersistPropertyBag*>(this);
  }
  if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2)) {
    return static_cast<IProvideClassInfo2*>(this);
  }
  if (IsEqualIID(iid, IID_IOleDocument)) {
    return static_cast<IOleDocument*>(this);
  }
  if (IsEqualIID(iid, IID_IOleDocumentView)) {
    return static_cast<IOleDocumentView*>(this);
  }
  return nullptr;
}

HRESULT DocumentControl::QueryInterface(REFIID iid, void** object) {
  return outer_.QueryInterface(iid, object);
}
ULONG DocumentControl::AddRef() {
  return outer_.AddRef();
}
ULONG DocumentControl::Release() {
  return outer_.Release();
}

template <class Body>
HRESULT DocumentControl::Boundary(REFIID iid, Body&& body) noexcept {
  // A container may drop its last reference inside a call it makes (OnInPlaceDeactivate).
  const com::ComPtr<IUnknown> keepAlive(&outer_);
  HRESULT result = S_OK;
  const HRESULT failure = com::ComBoundary(kSource, iid, [&] { result = body(); });
  return FAILED(failure) ? failure : result;
}

// ---- IOleObject

HRESULT DocumentControl::SetClientSite(IOleClientSite* site) {
  Trace(site != nullptr ? "IOleObject::SetClientSite" : "IOleObject::SetClientSite(NULL)");
  return Boundary(IID_IOleObject, [&] {
    clientSite_ = site;
    controlSite_.Reset();
    if (site != nullptr) {
      site->QueryInterface(IID_PPV_ARGS(&controlSite_));
    }
    return S_OK;
  });
}

HRESULT DocumentControl::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) {
    return E_POINTER;
  }
  *site = com::ComPtr<IOleClientSite>(clientSite_).Detach();
  return S_OK;
}

HRESULT DocumentControl::SetHostNames(LPCOLESTR, LPCOLESTR) {
  Trace("IOleObject::SetHostNames");
  return S_OK;
}

HRESULT DocumentControl::Close(DWORD) {
  Trace("IOleObject::Close");
  return Boundary(IID_IOleObject, [&] {
    DeactivateInPlace();
    if (adviseHolder_) {
      adviseHolder_->SendOnClose();
    }
    ReleaseContainer();
    if (closed_) {
      closed_();
    }
    return S_OK;
  });
}

// From running back to loaded: the client site stays until the container sets another (or none),
// so that a later DoVerb can run the object again.
void DocumentControl::ReleaseContainer() {
  adviseHolder_.Reset();
  viewSink_.Reset();
  documentViewSite_.Reset();
  inPlaceSite_.Reset();
  frame_.Reset();
  documentWindow_.Reset();
}

HRESULT DocumentControl::SetMoniker(DWORD, IMoniker*) {
  return E_NOTIMPL;
}
HRESULT DocumentControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) {
    *moniker = nullptr;
  }
  return E_NOTIMPL;
}
HRESULT DocumentControl::InitFromData(IDataObject*, BOOL, DWORD) {
  return E_NOTIMPL;
}
HRESULT DocumentControl::GetClipboardData(DWORD, IDataObject** data) {
  if (data != nullptr) {
    *data = nullptr;
  }
  return E_NOTIMPL;
}

HRESULT DocumentControl::DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND,
                                LPCRECT place) {
  Trace("IOleObject::DoVerb(" + std::to_string(verb) + ")");
  return Boundary(IID_IOleObject, [&]() -> HRESULT {
    // A verb of our own that we do not know is taken as the primary verb and so reported; a
    // negative one we do not know is not implemented.
    HRESULT success = S_OK;
    if (verb > 0) {
      verb = OLEIVERB_PRIMARY;
      success = OLEOBJ_S_INVALIDVERB;
    }
    switch (verb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
      case OLEIVERB_UIACTIVATE:
        break;
      case OLEIVERB_HIDE:
        if (view_) {
          DeactivateUserInterface();
          view_->Show(false);
        }
        return S_OK;
      default:
        return E_NOTIMPL;  // OLEIVERB_OPEN among them: the document is only ever shown in place
    }
    if (!clientSite_) {
      // SetClientSite comes first (OLEMISC_SETCLIENTSITEFIRST).
      return E_UNEXPECTED;
    }
    if (activeSite == nullptr) {
      activeSite = clientSite_.Get();
    }
    // A document container activates its documents itself, through our view.
    com::ComPtr<IOleDocumentSite> documentSite;
    if (!view_ && SUCCEEDED(activeSite->QueryInterface(IID_PPV_ARGS(&documentSite)))) {
      Trace("IOleDocumentSite::ActivateMe");
      const HRESULT activated = documentSite->ActivateMe(static_cast<IOleDocumentView*>(this));
      return FAILED(activated) ? activated : success;
    }
    const com::ComPtr<IOleInPlaceSite> site = ActivationSite();
    if (!site) {
      return E_NOINTERFACE;
    }
    if (place != nullptr && !ValidPlace(*place)) {
      return E_INVALIDARG;
    }
    ActivateInPlace(site.Get(), place);
    if (verb != OLEIVERB_INPLACEACTIVATE) {
      ActivateUserInterface();
    }
    clientSite_->ShowObject();
    return success;
  });
}

HRESULT DocumentControl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs == nullptr) {
    return E_POINTER;
  }
  // The document offers no verbs to a container's menu; it is activated in place only.
  *verbs = nullptr;
  return OLEOBJ_E_NOVERBS;
}

HRESULT DocumentControl::Update() {
  return S_OK;
}
HRESULT DocumentControl::IsUpToDate() {
  return S_OK;
}

HRESULT DocumentControl::GetUserClassID(CLSID* clsid) {
  Trace("IOleObject::GetUserClassID");
  if (clsid == nullptr) {
    return E_POINTER;
  }
  *clsid = CLSID_udUI;
  return S_OK;
}

HRESULT DocumentControl::GetUserType(DWORD form, LPOLESTR* type) {
  if (type == nullptr) {
    return E_POINTER;
  }
  return OleRegGetUserType(CLSID_udUI, form, type);
}

HRESULT DocumentControl::SetExtent(DWORD aspect, SIZEL* size) {
  Trace("IOleObject::SetExtent");
  if (size == nullptr) {
    return E_POINTER;
  }
  if (aspect != DVASPECT_CONTENT) {
    return DV_E_DVASPECT;
  }
  if (size->cx < 0 || size->cy < 0) {
    return E_INVALIDARG;
  }
  extent_ = *size;
  return S_OK;
}

HRESULT DocumentControl::GetExtent(DWORD aspect, SIZEL* size) {
  Trace("IOleObject::GetExtent");
  if (size == nullptr) {
    return E_POINTER;
  }
  if (aspect != DVASPECT_CONTENT) {
    return DV_E_DVASPECT;
  }
  *size = extent_;
  return S_OK;
}

HRESULT DocumentControl::Advise(IAdviseSink* sink, DWORD* connection) {
  Trace("IOleObject::Advise");
  if (sink == nullptr || connection == nullptr) {
    return E_POINTER;
  }
  if (!adviseHolder_) {
    const HRESULT hr = CreateOleAdviseHolder(&adviseHolder_);
    if (FAILED(hr)) {
      return hr;
    }
  }
  return adviseHolder_->Advise(sink, connection);
}

HRESULT DocumentControl::Unadvise(DWORD connection) {
  Trace("IOleObject::Unadvise");
  if (!adviseHolder_) {
    return OLE_E_NOCONNECTION;
  }
  return adviseHolder_->Unadvise(connection);
}

HRESULT DocumentControl::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises == nullptr) {
    return E_POINTER;
  }
  *advises = nullptr;
  if (!adviseHolder_) {
    return S_OK;  // no connection: no enumerator
  }
  return adviseHolder_->EnumAdvise(advises);
}

HRESULT DocumentControl::GetMiscStatus(DWORD, DWORD* status) {
  Trace("IOleObject::GetMiscStatus");
  if (status == nullptr) {
    return E_POINTER;
  }
  const ServerClass* server = FindClass(CLSID_udUI);
  *status = server != nullptr ? server->miscStatus : 0;
  return S_OK;
}

HRESULT DocumentControl::SetColorScheme(LOGPALETTE*) {
  return E_NOTIMPL;
}

// ---- IOleWindow, IOleInPlaceObject

HRESULT DocumentControl::GetWindow(HWND* window) {
  Trace("IOleInPlaceObject::GetWindow");
  if (window == nullptr) {
    return E_POINTER;
  }
  *window = view_ ? view_->Window() : nullptr;
  return view_ ? S_OK : E_FAIL;  // no window before in-place activation
}

HRESULT DocumentControl::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

HRESULT DocumentControl::InPlaceDeactivate() {
  Trace("IOleInPlaceObject::InPlaceDeactivate");
  return Boundary(IID_IOleInPlaceObject, [&] {
    DeactivateInPlace();
    return S_OK;
  });
}

HRESULT DocumentControl::UIDeactivate() {
  Trace("IOleInPlaceObject::UIDeactivate");
  return Boundary(IID_IOleInPlaceObject, [&] {
    DeactivateUserInterface();
    return S_OK;
  });
}

HRESULT DocumentControl::SetObjectRects(LPCRECT place, LPCRECT) {
  Trace("IOleInPlaceObject::SetObjectRects");
  if (place == nullptr) {
    return E_POINTER;
  }
  if (!ValidPlace(*place)) {
    return E_INVALIDARG;
  }
  if (!view_) {
    return OLE_E_NOT_INPLACEACTIVE;
  }
  MoveView(*place);
  return S_OK;
}

HRESULT DocumentControl::ReactivateAndUndo() {
  return INPLACE_E_NOTUNDOABLE;
}

// ---- IOleInPlaceActiveObject

HRESULT DocumentControl::TranslateAccelerator(LPMSG message) {
  if (message == nullptr) {
    return E_POINTER;
  }
  if (view_ && view_->TranslateKey(*message)) {
    return S_OK;
  }
  if (controlSite_ && message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) {
    // Not ours: the container's accelerators may want it.
    DWORD modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
      modifiers |= 1;  // KEYMOD_SHIFT
    }
    if (GetKeyState(VK_CONTROL) < 0) {
      modifiers |= 2;  // KEYMOD_CONTROL
    }
    if (GetKeyState(VK_MENU) < 0) {
      modifiers |= 4;  // KEYMOD_ALT
    }
    return controlSite_->TranslateAccelerator(message, modifiers);
  }
  return S_FALSE;
}

HRESULT DocumentControl::OnFrameWindowActivate(BOOL) {
  return S_OK;
}
HRESULT DocumentControl::OnDocWindowActivate(BOOL) {
  return S_OK;
}
HRESULT DocumentControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
  return S_OK;  // no tools or borders of our own
}
HRESULT DocumentControl::EnableModeless(BOOL) {
  return S_OK;
}

// ---- IOleControl

HRESULT DocumentControl::GetControlInfo(CONTROLINFO* info) {
  if (info == nullptr) {
    return E_POINTER;
  }
  if (info->cb < sizeof(CONTROLINFO)) {
    return E_INVALIDARG;
  }
  info->hAccel = nullptr;  // no mnemonics
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

HRESULT DocumentControl::OnMnemonic(MSG*) {
  return E_NOTIMPL;
}
HRESULT DocumentControl::OnAmbientPropertyChange(DISPID id) {
  Trace("IOleControl::OnAmbientPropertyChange(" + std::to_string(id) + ")");
  return S_OK;  // the view takes no ambient property
}
HRESULT DocumentControl::FreezeEvents(BOOL) {
  Trace("IOleControl::FreezeEvents");
  return S_OK;  // the document raises no events
}

// ---- IViewObject2

HRESULT DocumentControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                              LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                              ULONG_PTR) {
  Trace("IViewObject::Draw");
  if (aspect != DVASPECT_CONTENT) {
    return DV_E_DVASPECT;
  }
  if (dc == nullptr || bounds == nullptr) {
    return E_INVALIDARG;
  }
  return Boundary(IID_IViewObject2, [&] {
    const RECT place{bounds->left, bounds->top, bounds->right, bounds->bottom};
    finder::win32::DrawDocument(dc, place, document_);
    return S_OK;
  });
}

HRESULT DocumentControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                     LOGPALETTE** colours) {
  if (colours != nullptr) {
    *colours = nullptr;
  }
  return S_FALSE;  // no palette of its own
}
HRESULT DocumentControl::Freeze(DWORD, LONG, void*, DWORD*) {
  return E_NOTIMPL;
}
HRESULT DocumentControl::Unfreeze(DWORD) {
  return E_NOTIMPL;
}

HRESULT DocumentControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  Trace("IViewObject::SetAdvise");
  viewSink_ = sink;
  viewSinkAspects_ = aspects;
  viewSinkFlags_ = flags;
  return S_OK;
}

HRESULT DocumentControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects != nullptr) {
    *aspects = viewSinkAspects_;
  }
  if (flags != nullptr) {
    *flags = viewSinkFlags_;
  }
  if (sink != nullptr) {
    *sink = com::ComPtr<IAdviseSink>(viewSink_).Detach();
  }
  return S_OK;
}

HRESULT DocumentControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  return GetExtent(aspect, size);
}

// ---- IPersist*

HRESULT DocumentControl::GetClassID(CLSID* clsid) {
  return GetUserClassID(clsid);
}
HRESULT DocumentControl::IsDirty() {
  return S_FALSE;
}
HRESULT DocumentControl::Load(LPSTREAM stream) {
  return stream == nullptr ? E_POINTER : S_OK;
}
HRESULT DocumentControl::Save(LPSTREAM stream, BOOL) {
  return stream == nullptr ? E_POINTER : S_OK;
}
HRESULT DocumentControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) {
    return E_POINTER;
  }
  size->QuadPart = 0;
  return S_OK;
}
HRESULT DocumentControl::InitNew() {
  Trace("IPersistStreamInit/IPersistPropertyBag::InitNew");
  return S_OK;
}
HRESULT DocumentControl::Load(IPropertyBag* bag, IErrorLog*) {
  return bag == nullptr ? E_POINTER : S_OK;
}
HRESULT DocumentControl::Save(IPropertyBag* bag, BOOL, BOOL) {
  return bag == nullptr ? E_POINTER : S_OK;
}

// ---- IProvideClassInfo2

HRESULT DocumentControl::GetClassInfo(ITypeInfo** info) {
  if (info == nullptr) {
    return E_POINTER;
  }
  *info = nullptr;
  return Boundary(IID_IProvideClassInfo, [&] {
    *info = com::ModuleTypeInfo(CLSID_udUI).Detach();
    return S_OK;
  });
}

HRESULT DocumentControl::GetGUID(DWORD kind, GUID* guid) {
  if (guid == nullptr) {
    return E_POINTER;
  }
  *guid = GUID_NULL;
  // The document has no outgoing interface.
  return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? E_FAIL : E_INVALIDARG;
}

// ---- IOleDocument

HRESULT DocumentControl::CreateView(IOleInPlaceSite* site, IStream* state, DWORD reserved,
                                    IOleDocumentView** view) {
  Trace("IOleDocument::CreateView");
  if (view == nullptr) {
    return E_POINTER;
  }
  *view = nullptr;
  if (reserved != 0) {
    return E_INVALIDARG;
  }
  // One view only: the document's own.
  if (documentViewSite_ && site != nullptr && documentViewSite_.Get() != site) {
    return E_FAIL;
  }
  if (site != nullptr) {
    const HRESULT hr = SetInPlaceSite(site);
    if (FAILED(hr)) {
      return hr;
    }
  }
  if (state != nullptr) {
    ApplyViewState(state);
  }
  *view = static_cast<IOleDocumentView*>(this);
  AddRef();
  return S_OK;
}

HRESULT DocumentControl::GetDocMiscStatus(DWORD* status) {
  if (status == nullptr) {
    return E_POINTER;
  }
  *status = DOCMISC_CANTOPENEDIT | DOCMISC_NOFILESUPPORT;
  return S_OK;
}

HRESULT DocumentControl::EnumViews(IEnumOleDocumentViews** views, IOleDocumentView** view) {
  if (views == nullptr || view == nullptr) {
    return E_POINTER;
  }
  *views = nullptr;  // one view: handed out directly
  *view = static_cast<IOleDocumentView*>(this);
  AddRef();
  return S_OK;
}

// ---- IOleDocumentView

HRESULT DocumentControl::SetInPlaceSite(IOleInPlaceSite* site) {
  Trace("IOleDocumentView::SetInPlaceSite");
  return Boundary(IID_IOleDocumentView, [&] {
    if (documentViewSite_.Get() != site) {
      if (view_ && inPlaceSite_.Get() == documentViewSite_.Get()) {
        DeactivateInPlace();
      }
      documentViewSite_ = site;
    }
    return S_OK;
  });
}

HRESULT DocumentControl::GetInPlaceSite(IOleInPlaceSite** site) {
  if (site == nullptr) {
    return E_POINTER;
  }
  *site = com::ComPtr<IOleInPlaceSite>(documentViewSite_).Detach();
  return S_OK;
}

HRESULT DocumentControl::GetDocument(IUnknown** document) {
  if (document == nullptr) {
    return E_POINTER;
  }
  *document = &outer_;
  outer_.AddRef();
  return S_OK;
}

HRESULT DocumentControl::SetRect(LPRECT place) {
  Trace("IOleDocumentView::SetRect");
  if (place == nullptr) {
    return E_POINTER;
  }
  if (!ValidPlace(*place)) {
    return E_INVALIDARG;
  }
  place_ = *place;
  placeGiven_ = true;
  if (view_) {
    MoveView(*place);
  }
  return S_OK;
}

HRESULT DocumentControl::GetRect(LPRECT place) {
  if (place == nullptr) {
    return E_POINTER;
  }
  *place = place_;
  return S_OK;
}

HRESULT DocumentControl::SetRectComplex(LPRECT, LPRECT, LPRECT, LPRECT) {
  return E_NOTIMPL;
}

HRESULT DocumentControl::Show(BOOL show) {
  Trace("IOleDocumentView::Show");
  return Boundary(IID_IOleDocumentView, [&]() -> HRESULT {
    if (show == FALSE) {
      if (view_) {
        DeactivateUserInterface();
        view_->Show(false);
      }
      return S_OK;
    }
    if (!documentViewSite_) {
      return E_UNEXPECTED;
    }
    ActivateInPlace(documentViewSite_.Get(), placeGiven_ ? &place_ : nullptr);
    view_->Show(true);
    return S_OK;
  });
}

HRESULT DocumentControl::UIActivate(BOOL activate) {
  Trace("IOleDocumentView::UIActivate");
  return Boundary(IID_IOleDocumentView, [&]() -> HRESULT {
    if (activate == FALSE) {
      DeactivateUserInterface();
      return S_OK;
    }
    if (!documentViewSite_) {
      return E_UNEXPECTED;
    }
    ActivateInPlace(documentViewSite_.Get(), placeGiven_ ? &place_ : nullptr);
    ActivateUserInterface();
    return S_OK;
  });
}

HRESULT DocumentControl::Open() {
  return E_NOTIMPL;
}

HRESULT DocumentControl::CloseView(DWORD) {
  Trace("IOleDocumentView::CloseView");
  return Boundary(IID_IOleDocumentView, [&] {
    if (view_ && inPlaceSite_.Get() == documentViewSite_.Get()) {
      DeactivateInPlace();
    }
    documentViewSite_.Reset();
    return S_OK;
  });
}

HRESULT DocumentControl::SaveViewState(LPSTREAM stream) {
  return stream == nullptr ? E_POINTER : S_OK;  // no view state worth keeping
}
HRESULT DocumentControl::ApplyViewState(LPSTREAM stream) {
  return stream == nullptr ? E_POINTER : S_OK;
}
HRESULT DocumentControl::Clone(IOleInPlaceSite*, IOleDocumentView** view) {
  if (view != nullptr) {
    *view = nullptr;
  }
  return E_NOTIMPL;
}

// ---- Activation

com::ComPtr<IOleInPlaceSite> DocumentControl::ActivationSite() const {
  if (documentViewSite_) {
    return documentViewSite_;
  }
  com::ComPtr<IOleInPlaceSite> site;
  if (clientSite_) {
    clientSite_->QueryInterface(IID_PPV_ARGS(&site));
  }
  return site;
}

void DocumentControl::ActivateInPlace(IOleInPlaceSite* site, const RECT* place) {
  if (view_) {
    if (place != nullptr) {
      MoveView(*place);
    }
    return;
  }
  if (site->CanInPlaceActivate() != S_OK) {
    throw com::ComError(E_FAIL, "The container does not allow in-place activation");
  }
  com::ThrowIfFailed(site->OnInPlaceActivate());
  inPlaceSite_ = site;
  HWND parent = nullptr;
  com::ThrowIfFailed(site->GetWindow(&parent));
  RECT position{};
  RECT clip{};
  OLEINPLACEFRAMEINFO frameInfo{};
  frameInfo.cb = sizeof frameInfo;
  frame_.Reset();
  documentWindow_.Reset();
  if (FAILED(site->GetWindowContext(&frame_, &documentWindow_, &position, &clip, &frameInfo))) {
    GetClientRect(parent, &position);
  }
  place_ = place != nullptr ? *place : position;
  if (!ValidPlace(place_)) {
    GetClientRect(parent, &place_);
  }
  try {
    view_ = std::make_unique<finder::win32::FinderView>(document_, platform_, parent, place_,
                                                        finder::win32::TwipScale::OfScreen());
  } catch (...) {
    site->OnInPlaceDeactivate();
    inPlaceSite_.Reset();
    frame_.Reset();
    documentWindow_.Reset();
    throw;
  }
  parentSubclass_ = com::WindowSubclass(parent, &ParentProc, 1, reinterpret_cast<DWORD_PTR>(this));
  MoveView(place_);
  view_->Show(true);
}

void DocumentControl::ActivateUserInterface() {
  if (!view_ || uiActive_) {
    return;
  }
  uiActive_ = true;
  inPlaceSite_->OnUIActivate();
  auto* active = static_cast<IOleInPlaceActiveObject*>(this);
  if (frame_) {
    frame_->SetActiveObject(active, L"Tessaly");
    frame_->SetBorderSpace(nullptr);  // no tools of our own
  }
  if (documentWindow_) {
    documentWindow_->SetActiveObject(active, L"Tessaly");
    documentWindow_->SetBorderSpace(nullptr);
  }
  view_->TakeFocus();
  if (controlSite_) {
    controlSite_->OnFocus(TRUE);
  }
}

void DocumentControl::DeactivateUserInterface() {
  if (!uiActive_) {
    return;
  }
  uiActive_ = false;
  if (frame_) {
    frame_->SetActiveObject(nullptr, nullptr);
  }
  if (documentWindow_) {
    documentWindow_->SetActiveObject(nullptr, nullptr);
  }
  if (controlSite_) {
    controlSite_->OnFocus(FALSE);
  }
  if (inPlaceSite_) {
    inPlaceSite_->OnUIDeactivate(FALSE);
  }
}

void DocumentControl::DeactivateInPlace() {
  if (!view_) {
    return;
  }
  DeactivateUserInterface();
  parentSubclass_.Reset();
  view_.reset();
  followParent_ = false;
  const com::ComPtr<IOleInPlaceSite> site = std::move(inPlaceSite_);
  frame_.Reset();
  documentWindow_.Reset();
  if (site) {
    site->OnInPlaceDeactivate();
  }
}

void DocumentControl::MoveView(const RECT& place) {
  place_ = place;
  placeGiven_ = true;
  view_->SetPlace(place);
  // A view that covers the whole of its site's window follows that window's size.
  RECT client{};
  GetClientRect(view_->Parent(), &client);
  followParent_ = place.left == 0 && place.top == 0 && place.right == client.right &&
                  place.bottom == client.bottom;
}

LRESULT CALLBACK DocumentControl::ParentProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
  auto* control = reinterpret_cast<DocumentControl*>(data);
  if (message == WM_SIZE && control->view_ && control->followParent_) {
    // The size words are unsigned: their sign bits are masked.
    const RECT place{0, 0, static_cast<LONG>(LOWORD(lParam) & 0x7FFF),
                     static_cast<LONG>(HIWORD(lParam) & 0x7FFF)};
    if (ValidPlace(place)) {
      control->place_ = place;
      control->view_->SetPlace(place);
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace tessaly::addin::win32
