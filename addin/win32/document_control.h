#pragma once

// The OLE facets of the finder document's COM object: what a container asks of an in-place
// control (IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl, IViewObject2,
// IPersistStreamInit, IPersistPropertyBag, IProvideClassInfo2) and of an ActiveX document
// (IOleDocument, IOleDocumentView). One native view window (finder/win32) serves both ways of
// hosting; it lives from in-place activation to deactivation. The facets share the identity and
// reference count of the object that owns them.

#include <functional>
#include <memory>

// clang-format off
#include "com/com.h"
#include <docobj.h>
// clang-format on

#include "com/handles.h"
#include "finder/udui.h"
#include "finder/win32/finder_view.h"
#include "host/platform.h"

namespace tessaly::addin::win32 {

class DocumentControl : public IOleObject,
                        public IOleInPlaceObject,
                        public IOleInPlaceActiveObject,
                        public IOleControl,
                        public IViewObject2,
                        public IPersistStreamInit,
                        public IPersistPropertyBag,
                        public IProvideClassInfo2,
                        public IOleDocument,
                        public IOleDocumentView {
 public:
  // outer: the object whose facets these are (identity and references). closed: run by Close
  // after every container reference is gone, for the document to drop what it holds of the IDE.
  DocumentControl(IUnknown& outer, finder::udUI& document, host::Platform& platform,
                  std::function<void()> closed);
  DocumentControl(const DocumentControl&) = delete;
  DocumentControl& operator=(const DocumentControl&) = delete;
  virtual ~DocumentControl();

  // The facet for iid, or nullptr when it is not one of these.
  void* Interface(REFIID iid);

  // ---- IUnknown: the outer object's
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // ---- IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR application, LPCOLESTR object) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG message, IOleClientSite* activeSite, LONG index,
                                   HWND parent, LPCRECT place) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advises) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

  // ---- IOleWindow (of IOleInPlaceObject and IOleInPlaceActiveObject)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
  // ---- IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT place, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
  // ---- IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                         BOOL frame) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;

  // ---- IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* message) override;
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID id) override;
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

  // ---- IViewObject2
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                                 HDC targetDc, HDC dc, LPCRECTL bounds, LPCRECTL windowBounds,
                                 BOOL(STDMETHODCALLTYPE* keepDrawing)(ULONG_PTR),
                                 ULONG_PTR keepDrawingArgument) override;
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG index, void* aspectInfo,
                                        DVTARGETDEVICE* target, HDC targetDc,
                                        LOGPALETTE** colours) override;
  HRESULT STDMETHODCALLTYPE Freeze(DWORD aspect, LONG index, void* aspectInfo,
                                   DWORD* freeze) override;
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD freeze) override;
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target,
                                      LPSIZEL size) override;

  // ---- IPersist, IPersistStreamInit, IPersistPropertyBag: nothing is persisted
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override;
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT STDMETHODCALLTYPE InitNew() override;
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty,
                                 BOOL saveAllProperties) override;

  // ---- IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

  // ---- IOleDocument
  HRESULT STDMETHODCALLTYPE CreateView(IOleInPlaceSite* site, IStream* state, DWORD reserved,
                                       IOleDocumentView** view) override;
  HRESULT STDMETHODCALLTYPE GetDocMiscStatus(DWORD* status) override;
  HRESULT STDMETHODCALLTYPE EnumViews(IEnumOleDocumentViews** views,
                                      IOleDocumentView** view) override;

  // ---- IOleDocumentView
  HRESULT STDMETHODCALLTYPE SetInPlaceSite(IOleInPlaceSite* site) override;
  HRESULT STDMETHODCALLTYPE GetInPlaceSite(IOleInPlaceSite** site) override;
  HRESULT STDMETHODCALLTYPE GetDocument(IUnknown** document) override;
  HRESULT STDMETHODCALLTYPE SetRect(LPRECT place) override;
  HRESULT STDMETHODCALLTYPE GetRect(LPRECT place) override;
  HRESULT STDMETHODCALLTYPE SetRectComplex(LPRECT view, LPRECT horizontal, LPRECT vertical,
                                           LPRECT box) override;
  HRESULT STDMETHODCALLTYPE Show(BOOL show) override;
  HRESULT STDMETHODCALLTYPE UIActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE Open() override;
  HRESULT STDMETHODCALLTYPE CloseView(DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE SaveViewState(LPSTREAM stream) override;
  HRESULT STDMETHODCALLTYPE ApplyViewState(LPSTREAM stream) override;
  HRESULT STDMETHODCALLTYPE Clone(IOleInPlaceSite* site, IOleDocumentView** view) override;

 private:
  // The in-place site to activate on: the document view's, else the client site's.
  com::ComPtr<IOleInPlaceSite> ActivationSite() const;
  // Activates in place on site (creating the view), then in the user interface when asked.
  void ActivateInPlace(IOleInPlaceSite* site, const RECT* place);
  void ActivateUserInterface();
  void DeactivateUserInterface();
  void DeactivateInPlace();
  void MoveView(const RECT& place);
  // Follows the size of the site's window while the view covers all of it.
  static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR data);
  void ReleaseContainer();

  // Runs body at the COM boundary: the object stays alive throughout, and an exception becomes
  // a failure with its description.
  template <class Body>
  HRESULT Boundary(REFIID iid, Body&& body) noexcept;

  IUnknown& outer_;
  finder::udUI& document_;
  host::Platform& platform_;
  std::function<void()> closed_;

  com::ComPtr<IOleClientSite> clientSite_;
  com::ComPtr<IOleControlSite> controlSite_;
  com::ComPtr<IOleAdviseHolder> adviseHolder_;
  com::ComPtr<IAdviseSink> viewSink_;
  DWORD viewSinkAspects_ = 0;
  DWORD viewSinkFlags_ = 0;
  com::ComPtr<IOleInPlaceSite> documentViewSite_;  // set through IOleDocumentView
  com::ComPtr<IOleInPlaceSite> inPlaceSite_;       // the site of the current activation
  com::ComPtr<IOleInPlaceFrame> frame_;
  com::ComPtr<IOleInPlaceUIWindow> documentWindow_;
  SIZEL extent_;             // HIMETRIC
  RECT place_{};             // the view's place in the site's window
  bool placeGiven_ = false;  // place_ was set (it may be empty: a collapsed dock)
  bool uiActive_ = false;
  bool followParent_ = false;
  std::unique_ptr<finder::win32::FinderView> view_;
  com::WindowSubclass parentSubclass_;
};

}  // namespace tessaly::addin::win32
