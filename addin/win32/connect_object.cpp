#include "addin/win32/connect_object.h"

#include <memory>

#include "addin/connect.h"
#include "addin/win32/extensibility_h.h"
#include "addin/win32/tessaly_h.h"
#include "addin/win32/type_library.h"
#include "com/com_boundary.h"
#include "com/com_object.h"
#include "com/errors.h"
#include "com/module_counts.h"
#include "com/native_object.h"
#include "host/win32/ide.h"
#include "host/win32/platform.h"
#include "host/win32/settings_store.h"

namespace tessaly::addin::win32 {

namespace {

using com::ComBoundary;
using com::ComIdentity;
using com::ComObject;
using com::ComPtr;
using com::INativeObject;
using com::OutParameter;

constexpr const wchar_t* kSource = L"Tessaly.Connect";

// The portable Connect, leading back to the COM object that wraps it.
class NativeConnect : public addin::Connect, public com::ComIdentity {
 public:
  using addin::Connect::Connect;
};

// The IDE's root object as handed over: this module's own objects as they are (the portable
// Connect then refuses what is not an IDE), any other as the IDE's root object.
std::shared_ptr<host::Object> Application(IDispatch* application) {
  com::ComPtr<com::INativeObject> native;
  if (application != nullptr && SUCCEEDED(application->QueryInterface(IID_PPV_ARGS(&native)))) {
    return host::win32::ObjectOf(application);
  }
  if (application == nullptr) {
    return nullptr;
  }
  return host::win32::WrapVbe(com::ComPtr<IDispatch>(application));
}

void ReturnObject(const std::shared_ptr<host::Object>& object, IDispatch** out) {
  com::OutParameter(out) = host::win32::DispatchOf(object).Detach();
}

class ConnectObject final
    : public com::ComObject<_Connect, _IDTExtensibility2, ISupportErrorInfo, com::INativeObject> {
 public:
  ConnectObject()
      : connect_(
            std::make_shared<NativeConnect>(std::make_shared<host::win32::RegistrySettingsStore>(),
                                            std::make_shared<host::win32::Win32Platform>())),
        connectDispatch_(LoadTypeInfo(kTessalyTypeLib, IID__Connect)),
        extensibilityDispatch_(LoadTypeInfo(kExtensibilityTypeLib, IID__IDTExtensibility2)) {
    connect_->BindComObject(static_cast<_Connect*>(this));
  }
  ~ConnectObject() override { connect_->BindComObject(nullptr); }

  // ---- IDispatch, shared by both dual interfaces: DISPIDs 1 to 5 are the connection
  // interface's, every other the default interface's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return connectDispatch_.GetTypeInfo(index, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    const HRESULT hr = connectDispatch_.GetIDsOfNames(names, count, ids);
    return hr == DISP_E_UNKNOWNNAME ? extensibilityDispatch_.GetIDsOfNames(names, count, ids) : hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) override {
    if (id >= 1 && id <= 5) {
      return extensibilityDispatch_.Invoke(static_cast<_IDTExtensibility2*>(this), id, flags,
                                           params, result, excepInfo, argError);
    }
    return connectDispatch_.Invoke(static_cast<_Connect*>(this), id, flags, params, result,
                                   excepInfo, argError);
  }

  // ---- _Connect
  HRESULT STDMETHODCALLTYPE get_FormDisplayed(VARIANT_BOOL* value) override {
    return Guard(IID__Connect, [&] {
      com::OutParameter(value) = connect_->FormDisplayed() ? VARIANT_TRUE : VARIANT_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE put_FormDisplayed(VARIANT_BOOL value) override {
    return Guard(IID__Connect, [&] { connect_->SetFormDisplayed(value != VARIANT_FALSE); });
  }
  HRESULT STDMETHODCALLTYPE get_VBInstance(IDispatch** value) override {
    return Guard(IID__Connect, [&] { ReturnObject(connect_->VBInstance(), value); });
  }
  HRESULT STDMETHODCALLTYPE putref_VBInstance(IDispatch* value) override {
    return Guard(IID__Connect, [&] {
      connect_->SetVBInstance(host::win32::ObjectAs<host::VBE>(value, &host::win32::WrapVbe));
    });
  }
  HRESULT STDMETHODCALLTYPE get_gWinWindow(IDispatch** value) override {
    return Guard(IID__Connect, [&] { ReturnObject(connect_->gWinWindow(), value); });
  }
  HRESULT STDMETHODCALLTYPE putref_gWinWindow(IDispatch* value) override {
    return Guard(IID__Connect, [&] {
      connect_->SetgWinWindow(host::win32::ObjectAs<host::Window>(value, &host::win32::WrapWindow));
    });
  }
  HRESULT STDMETHODCALLTYPE get_MenuHandler(IDispatch** value) override {
    return Guard(IID__Connect, [&] { ReturnObject(connect_->MenuHandler(), value); });
  }
  HRESULT STDMETHODCALLTYPE putref_MenuHandler(IDispatch* value) override {
    return Guard(IID__Connect, [&] {
      connect_->SetMenuHandler(
          host::win32::ObjectAs<host::CommandBarEvents>(value, &host::win32::WrapCommandBarEvents));
    });
  }
  HRESULT STDMETHODCALLTYPE Hide() override {
    return Guard(IID__Connect, [&] { connect_->Hide(); });
  }
  HRESULT STDMETHODCALLTYPE Show() override {
    return Guard(IID__Connect, [&] { connect_->Show(); });
  }
  HRESULT STDMETHODCALLTYPE AddToAddInCommandBar(BSTR* sCaption, IDispatch** control) override {
    return Guard(IID__Connect, [&] {
      const std::string caption = com::Utf8Of(com::OutParameter(sCaption));
      ReturnObject(connect_->AddToAddInCommandBar(caption), control);
    });
  }

  // ---- _IDTExtensibility2; the custom arrays are not used.
  HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* application, LONG connectMode,
                                         IDispatch* addInInst, SAFEARRAY**) override {
    return Guard(IID__IDTExtensibility2, [&] {
      connect_->OnConnection(Application(application), connectMode,
                             host::win32::ObjectOf(addInInst), {});
    });
  }
  HRESULT STDMETHODCALLTYPE OnDisconnection(LONG removeMode, SAFEARRAY**) override {
    return Guard(IID__IDTExtensibility2, [&] { connect_->OnDisconnection(removeMode, {}); });
  }
  HRESULT STDMETHODCALLTYPE OnAddInsUpdate(SAFEARRAY**) override {
    return Guard(IID__IDTExtensibility2, [&] { connect_->OnAddInsUpdate({}); });
  }
  HRESULT STDMETHODCALLTYPE OnStartupComplete(SAFEARRAY**) override {
    return Guard(IID__IDTExtensibility2, [&] { connect_->OnStartupComplete({}); });
  }
  HRESULT STDMETHODCALLTYPE OnBeginShutdown(SAFEARRAY**) override {
    return Guard(IID__IDTExtensibility2, [&] { connect_->OnBeginShutdown({}); });
  }

  // ---- ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
    return IsEqualIID(iid, IID__Connect) || IsEqualIID(iid, IID__IDTExtensibility2) ? S_OK
                                                                                    : S_FALSE;
  }

  // ---- INativeObject
  HRESULT STDMETHODCALLTYPE GetNative(std::shared_ptr<host::Object>* native) override {
    if (native == nullptr) {
      return E_POINTER;
    }
    *native = connect_;
    return S_OK;
  }

 private:
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID__Connect)) {
      return static_cast<_Connect*>(this);
    }
    if (IsEqualIID(iid, IID__IDTExtensibility2)) {
      return static_cast<_IDTExtensibility2*>(this);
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
  HRESULT Guard(REFIID iid, Body&& body) {
    // The object stays alive while a call that may release its last outside reference runs.
    const com::ComPtr<_Connect> self(static_cast<_Connect*>(this));
    return com::ComBoundary(kSource, iid, std::forward<Body>(body));
  }

  com::ModuleObject counted_;
  std::shared_ptr<NativeConnect> connect_;
  TypeInfoDispatch connectDispatch_;
  TypeInfoDispatch extensibilityDispatch_;
};

}  // namespace

HRESULT CreateConnectObject(REFIID iid, void** object) {
  return com::ComBoundary(kSource, IID_IUnknown, [&] {
    const com::ComPtr<_Connect> connect(new ConnectObject());
    com::ThrowIfFailed(connect->QueryInterface(iid, object));
  });
}

}  // namespace tessaly::addin::win32
