#pragma once

// The site of a document in a tool window's frame: an OLE container of one object. It activates
// the object as an ActiveX document (IOleDocumentSite::ActivateMe, then a view of the document)
// when the object asks for that, and in place otherwise, keeps its rectangle on the frame's client
// area, and passes keys to the active object before the message loop translates them.

#include <docobj.h>
#include <ocidl.h>

#include <string>

#include "com/com.h"
#include "com/com_object.h"

namespace tessaly::standin::app {

class DocumentSite : public com::ComObject<IOleClientSite, IOleInPlaceSite, IOleDocumentSite,
                                           IOleInPlaceFrame, IOleControlSite> {
 public:
  DocumentSite(HWND window, std::wstring caption);

  // Sites the object in the window and activates it; false (with why set) when the object is
  // not an OLE object or refuses to show.
  bool Activate(IUnknown* object, std::wstring& why);
  // Follows the window's client area.
  void Resize();
  // Deactivates and closes the object and lets go of it; the site holds nothing afterwards.
  void Close();
  // Gives a key message to the active object first: true when it took the message.
  bool PreTranslate(MSG& message);
  bool Active() const { return object_ != nullptr; }
  // How the object was activated: "document", "in place" or "" before.
  const char* Way() const;

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
  HRESULT STDMETHODCALLTYPE ShowObject() override;
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override;
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;
  // IOleWindow (of IOleInPlaceSite and IOleInPlaceFrame alike)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnUIActivate() override;
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                             LPRECT position, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) override;
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) override;
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;
  // IOleDocumentSite
  HRESULT STDMETHODCALLTYPE ActivateMe(IOleDocumentView* view) override;
  // IOleInPlaceUIWindow and IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT border) override;
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* active,
                                            LPCOLESTR name) override;
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU shared, HOLEMENU descriptor, HWND object) override;
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU shared) override;
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, WORD id) override;
  // IOleControlSite
  HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override;
  HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL lock) override;
  HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** control) override;
  HRESULT STDMETHODCALLTYPE TransformCoords(POINTL* himetric, POINTF* container,
                                            DWORD flags) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message, DWORD modifiers) override;
  HRESULT STDMETHODCALLTYPE OnFocus(BOOL gotFocus) override;
  HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override;

 private:
  ~DocumentSite() override = default;
  void* Interface(REFIID iid) override;
  RECT ClientArea() const;

  HWND window_;
  std::wstring caption_;
  com::ComPtr<IOleObject> object_;
  com::ComPtr<IOleInPlaceObject> inPlace_;
  com::ComPtr<IOleDocumentView> view_;
  com::ComPtr<IOleInPlaceActiveObject> active_;
  bool inPlaceActive_ = false;
};

}  // namespace tessaly::standin::app
