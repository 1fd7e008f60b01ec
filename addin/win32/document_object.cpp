#include "addin/win32/document_object.h"

#include <memory>

#include "addin/win32/tessaly_h.h"
#include "addin/win32/type_library.h"
#include "com/com_boundary.h"
#include "com/com_object.h"
#include "com/errors.h"
#include "com/module_counts.h"
#include "com/native_object.h"
#include "finder/udui.h"
#include "host/win32/ide.h"
#include "host/win32/platform.h"
#include "host/win32/settings_store.h"

namespace tessaly::addin::win32 {

namespace {

using com::ComBoundary;
using com::ComError;
using com::ComIdentity;
using com::ComObject;
using com::ComPtr;
using com::INativeObject;
using com::OutParameter;

constexpr const wchar_t* kSource = L"Tessaly.udUI";

// The portable document, leading back to the COM object that wraps it.
class NativeDocument : public finder::udUI, public com::ComIdentity {
 public:
  using finder::udUI::udUI;
};

class DocumentObject final : public com::ComObject<_udUI, ISupportErrorInfo, com::INativeObject> {
 public:
  DocumentObject()
      : document_(
            std::make_shared<NativeDocument>(std::make_shared<host::win32::RegistrySettingsStore>(),
                                             std::make_shared<host::win32::Win32Platform>())),
        dispatch_(LoadTypeInfo(kTessalyTypeLib, IID__udUI)) {
    document_->BindComObject(static_cast<_udUI*>(this));
  }
  ~DocumentObject() override { document_->BindComObject(nullptr); }

  // ---- IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return dispatch_.GetTypeInfo(index, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    return dispatch_.GetIDsOfNames(names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) override {
    return dispatch_.Invoke(static_cast<_udUI*>(this), id, flags, params, result, excepInfo,
                            argError);
  }

  // ---- _udUI
  HRESULT STDMETHODCALLTYPE get_VBInstance(IDispatch** value) override {
    return Guard([&] {
      com::OutParameter(value) = host::win32::DispatchOf(document_->VBInstance()).Detach();
    });
  }
  HRESULT STDMETHODCALLTYPE putref_VBInstance(IDispatch* value) override {
    return Guard([&] {
      document_->SetVBInstance(host::win32::ObjectAs<host::VBE>(value, &host::win32::WrapVbe));
    });
  }
  HRESULT STDMETHODCALLTYPE get_Connect(_Connect** value) override {
    return Guard([&] {
      _Connect*& out = com::OutParameter(value);
      out = nullptr;
      if (com::ComPtr<IDispatch> connect = host::win32::DispatchOf(document_->Connect().lock())) {
        com::ThrowIfFailed(connect->QueryInterface(IID__Connect, reinterpret_cast<void**>(&out)));
      }
    });
  }
  HRESULT STDMETHODCALLTYPE putref_Connect(_Connect* value) override {
    return Guard([&] {
      // The document holds the add-in weakly; one that only a client holds is kept here.
      heldConnect_ = host::win32::ObjectOf(value);
      document_->SetConnect(heldConnect_);
      com::ComPtr<com::INativeObject> native;
      if (value != nullptr && SUCCEEDED(value->QueryInterface(IID_PPV_ARGS(&native)))) {
        heldConnect_.reset();  // the add-in's own COM object keeps it alive
      }
    });
  }
  HRESULT STDMETHODCALLTYPE get_Prjs(IDispatch** value) override {
    return Guard(
        [&] { com::OutParameter(value) = host::win32::DispatchOf(document_->Prjs()).Detach(); });
  }
  HRESULT STDMETHODCALLTYPE putref_Prjs(IDispatch* value) override {
    return Guard([&] {
      document_->SetPrjs(
          host::win32::ObjectAs<host::VBProjects>(value, &host::win32::WrapProjects));
    });
  }
  HRESULT STDMETHODCALLTYPE ExpandAll(IDispatch** node, VARIANT_BOOL* bMode) override {
    return Guard([&] {
      const bool expand = com::OutParameter(bMode) != VARIANT_FALSE;
      if (com::OutParameter(node) != nullptr) {
        // The nodes of the document's tree view are not COM objects (yet): none can be named.
        throw com::ComError(DISP_E_TYPEMISMATCH, "Type mismatch");
      }
      document_->ExpandAll(nullptr, expand);
    });
  }

  // ---- ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
    return IsEqualIID(iid, IID__udUI) ? S_OK : S_FALSE;
  }

  // ---- INativeObject
  HRESULT STDMETHODCALLTYPE GetNative(std::shared_ptr<host::Object>* native) override {
    if (native == nullptr) {
      return E_POINTER;
    }
    *native = document_;
    return S_OK;
  }

 private:
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID__udUI)) {
      return static_cast<_udUI*>(this);
    }
    if (IsEqualIID(iid, IID_ISupportErrorInfo)) {
      return static_cast<ISupportErrorInfo*>(this);
    }
    if (IsEqualIID(iid, __uuidof(com::INativeObject))) {
      return static_cast<com::INativeObject*>(this);
    }
    return nullptr;
  }

  template <class Body>
  HRESULT Guard(Body&& body) {
    const com::ComPtr<_udUI> self(static_cast<_udUI*>(this));
    return com::ComBoundary(kSource, IID__udUI, std::forward<Body>(body));
  }

  com::ModuleObject counted_;
  std::shared_ptr<NativeDocument> document_;
  std::shared_ptr<host::Object> heldConnect_;
  TypeInfoDispatch dispatch_;
};

}  // namespace

HRESULT CreateDocumentObject(REFIID iid, void** object) {
  return com::ComBoundary(kSource, IID_IUnknown, [&] {
    const com::ComPtr<_udUI> document(new DocumentObject());
    com::ThrowIfFailed(document->QueryInterface(iid, object));
  });
}

}  // namespace tessaly::addin::win32
