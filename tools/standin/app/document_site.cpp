#include "tools/standin/app/document_site.h"

#include <utility>

namespace tessaly::standin::app {

DocumentSite::DocumentSite(HWND window, std::wstring caption)
    : window_(window), caption_(std::move(caption)) {}

void* DocumentSite::Interface(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
    return static_cast<IOleClientSite*>(this);
  }
  if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
    return static_cast<IOleInPlaceSite*>(this);
  }
  if (iid == IID_IOleDocumentSite) {
    return static_cast<IOleDocumentSite*>(this);
  }
  if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
    return static_cast<IOleInPlaceFrame*>(this);
  }
  if (iid == IID_IOleControlSite) {
    return static_cast<IOleControlSite*>(this);
  }
  return nullptr;
}

RECT DocumentSite::ClientArea() const {
  RECT area{};
  GetClientRect(window_, &area);
  return area;
}

const char* DocumentSite::Way() const {
  if (view_) {
    return "document";
  }
  return inPlaceActive_ ? "in place" : "";
}

bool DocumentSite::Activate(IUnknown* object, std::wstring& why) {
  com::ComPtr<IOleObject> ole;
  if (object == nullptr || FAILED(object->QueryInterface(IID_PPV_ARGS(&ole)))) {
    why = L"The document is not an OLE object.";
    return false;
  }
  object_ = ole;
  object_->SetClientSite(this);
  object_->SetHostNames(L"Stand-in IDE", caption_.c_str());
  RECT area = ClientArea();
  // A document object answers OLEIVERB_SHOW by calling ActivateMe; a control activates in place.
  HRESULT hr = object_->DoVerb(OLEIVERB_SHOW, nullptr, this, 0, window_, &area);
  if (!view_ && !inPlaceActive_) {
    hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, window_, &area);
  }
  if (!view_ && !inPlaceActive_) {
    why = L"The document did not activate (DoVerb " + std::to_wstring(hr) + L").";
    Close();
    return false;
  }
  if (!view_) {
    object_.As(&inPlace_);
    if (!active_) {
      object_.As(&active_);
    }
  }
  Resize();
  return true;
}

void DocumentSite::Resize() {
  RECT area = ClientArea();
  if (view_) {
    view_->SetRect(&area);
  } else if (inPlace_) {
    inPlace_->SetObjectRects(&area, &area);
  }
}

void DocumentSite::Close() {
  if (view_) {
    const com::ComPtr<IOleDocumentView> view = std::exchange(view_, nullptr);
    view->UIActivate(FALSE);
    view->Show(FALSE);
    view->CloseView(0);
    view->SetInPlaceSite(nullptr);
  }
  if (inPlace_) {
    const com::ComPtr<IOleInPlaceObject> inPlace = std::exchange(inPlace_, nullptr);
    inPlace->UIDeactivate();
    inPlace->InPlaceDeactivate();
  }
  active_.Reset();
  if (object_) {
    const com::ComPtr<IOleObject> object = std::exchange(object_, nullptr);
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
  }
}

bool DocumentSite::PreTranslate(MSG& message) {
  if (!active_) {
    return false;
  }
  const com::ComPtr<IOleInPlaceActiveObject> active = active_;
  return active->TranslateAccelerator(&message) == S_OK;
}

// ---- IOleClientSite --------------------------------------------------------------------------

HRESULT DocumentSite::SaveObject() {
  return S_OK;
}
HRESULT DocumentSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) {
    *moniker = nullptr;
  }
  return E_NOTIMPL;
}
HRESULT DocumentSite::GetContainer(IOleContainer** container) {
  if (container != nullptr) {
    *container = nullptr;
  }
  return E_NOINTERFACE;
}
HRESULT DocumentSite::ShowObject() {
  return S_OK;
}
HRESULT DocumentSite::OnShowWindow(BOOL) {
  return S_OK;
}
HRESULT DocumentSite::RequestNewObjectLayout() {
  return E_NOTIMPL;
}

// ---- IOleWindow, IOleInPlaceSite -------------------------------------------------------------

HRESULT DocumentSite::GetWindow(HWND* window) {
  if (window == nullptr) {
    return E_POINTER;
  }
  *window = window_;
  return S_OK;
}
HRESULT DocumentSite::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}
HRESULT DocumentSite::CanInPlaceActivate() {
  return S_OK;
}
HRESULT DocumentSite::OnInPlaceActivate() {
  inPlaceActive_ = true;
  return S_OK;
}
HRESULT DocumentSite::OnUIActivate() {
  return S_OK;
}

HRESULT DocumentSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                       LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr ||
      info == nullptr) {
    return E_POINTER;
  }
  // The frame is also the document window: one interface serves both (doc is null then).
  *frame = this;
  AddRef();
  *doc = nullptr;
  *position = ClientArea();
  *clip = *position;
  info->fMDIApp = FALSE;
  info->hwndFrame = window_;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

HRESULT DocumentSite::Scroll(SIZE) {
  return E_NOTIMPL;
}
HRESULT DocumentSite::OnUIDeactivate(BOOL) {
  return S_OK;
}
HRESULT DocumentSite::OnInPlaceDeactivate() {
  inPlaceActive_ = false;
  return S_OK;
}
HRESULT DocumentSite::DiscardUndoState() {
  return S_OK;
}
HRESULT DocumentSite::DeactivateAndUndo() {
  return S_OK;
}
HRESULT DocumentSite::OnPosRectChange(LPCRECT position) {
  if (position == nullptr) {
    return E_POINTER;
  }
  // The frame decides the size: the object keeps filling the client area.
  Resize();
  return S_OK;
}

// ---- IOleDocumentSite ------------------------------------------------------------------------

HRESULT DocumentSite::ActivateMe(IOleDocumentView* view) {
  com::ComPtr<IOleDocumentView> chosen = view;
  if (!chosen) {
    com::ComPtr<IOleDocument> document;
    if (!object_ || FAILED(object_.As(&document))) {
      return E_NOINTERFACE;
    }
    const HRESULT hr = document->CreateView(this, nullptr, 0, chosen.GetAddressOf());
    if (FAILED(hr)) {
      return hr;
    }
  } else {
    chosen->SetInPlaceSite(this);
  }
  view_ = chosen;
  RECT area = ClientArea();
  HRESULT hr = view_->UIActivate(TRUE);
  if (SUCCEEDED(hr)) {
    hr = view_->SetRect(&area);
  }
  if (SUCCEEDED(hr)) {
    hr = view_->Show(TRUE);
  }
  if (FAILED(hr)) {
    view_->CloseView(0);
    view_->SetInPlaceSite(nullptr);
    view_.Reset();
  }
  return hr;
}

// ---- IOleInPlaceUIWindow, IOleInPlaceFrame ---------------------------------------------------

HRESULT DocumentSite::GetBorder(LPRECT border) {
  if (border == nullptr) {
    return E_POINTER;
  }
  *border = ClientArea();
  return S_OK;
}
HRESULT DocumentSite::RequestBorderSpace(LPCBORDERWIDTHS widths) {
  // No tool space: the object gets the whole client area.
  if (widths == nullptr ||
      (widths->left == 0 && widths->top == 0 && widths->right == 0 && widths->bottom == 0)) {
    return S_OK;
  }
  return INPLACE_E_NOTOOLSPACE;
}
HRESULT DocumentSite::SetBorderSpace(LPCBORDERWIDTHS widths) {
  return RequestBorderSpace(widths);
}
HRESULT DocumentSite::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) {
  active_ = active;
  return S_OK;
}
HRESULT DocumentSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) {
  if (widths != nullptr) {
    for (LONG& width : widths->width) {
      width = 0;
    }
  }
  return S_OK;
}
HRESULT DocumentSite::SetMenu(HMENU, HOLEMENU, HWND) {
  return S_OK;
}
HRESULT DocumentSite::RemoveMenus(HMENU) {
  return S_OK;
}
HRESULT DocumentSite::SetStatusText(LPCOLESTR) {
  return S_OK;
}
HRESULT DocumentSite::EnableModeless(BOOL) {
  return S_OK;
}
HRESULT DocumentSite::TranslateAccelerator(LPMSG, WORD) {
  return S_FALSE;
}

// ---- IOleControlSite -------------------------------------------------------------------------

HRESULT DocumentSite::OnControlInfoChanged() {
  return S_OK;
}
HRESULT DocumentSite::LockInPlaceActive(BOOL) {
  return S_OK;
}
HRESULT DocumentSite::GetExtendedControl(IDispatch** control) {
  if (control != nullptr) {
    *control = nullptr;
  }
  return E_NOTIMPL;
}
HRESULT DocumentSite::TransformCoords(POINTL*, POINTF*, DWORD) {
  return E_NOTIMPL;
}
HRESULT DocumentSite::TranslateAccelerator(MSG*, DWORD) {
  return S_FALSE;
}
HRESULT DocumentSite::OnFocus(BOOL) {
  return S_OK;
}
HRESULT DocumentSite::ShowPropertyFrame() {
  return E_NOTIMPL;
}

}  // namespace tessaly::standin::app
