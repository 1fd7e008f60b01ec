#include "addin/win32/connect_object.h"

#include <memory>

#include "addin/connect.h"
#include "addin/names.h"
#include "addin/win32/tessaly_h.h"
#include "com/com_boundary.h"
#include "com/dispatch_object.h"
#include "com/errors.h"
#include "com/native_object.h"
#include "host/ide.h"
#include "host/win32/ide.h"
#include "host/win32/platform.h"
#include "host/win32/settings_store.h"
#include "ide/ide_h.h"

namespace tessaly::addin::win32 {

namespace {

constexpr const wchar_t* kSource = kAddInProgIdWide;

// The portable Connect, leading back to the COM object that wraps it.
class NativeConnect : public addin::Connect, public com::ComIdentity {
 public:
  using addin::Connect::Connect;
};

// The IDE's root object as handed over: this module's own objects as they are (the portable
// Connect then refuses what is not an IDE), any other as the IDE's root object.
std::shared_ptr<host::Object> Application(IDispatch* application) {
  if (application == nullptr) {
    return nullptr;
  }
  if (std::shared_ptr<host::Object> native =
          com::NativeOf<host::Object>(application, com::kServerObjects)) {
    return native;
  }
  return host::win32::WrapVbe(com::ComPtr<IDispatch>(application));
}

void ReturnObject(const std::shared_ptr<host::Object>& object, IDispatch** out) {
  com::OutParameter(out) = host::win32::DispatchOf(object).Detach();
}

// Connect answers both dual interfaces through the vtable and through one IDispatch: DISPIDs 1 to
// 5 are the connection interface's, every other the default interface's.
class ConnectObject final
    : public com::DispatchObject<com::DualInterfaces<_Connect, _IDTExtensibility2>,
                                 com::INativeObject<host::Object>> {
 public:
  ConnectObject()
      : connect_(
            std::make_shared<NativeConnect>(std::make_shared<host::win32::RegistrySettingsStore>(),
                                            std::make_shared<host::win32::Win32Platform>())) {
    connect_->BindComObject(static_cast<_Connect*>(this));
  }
  ~ConnectObject() override { connect_->BindComObject(nullptr); }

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
    return Guard(IID__Connect, [&] {
      RequireIde();
      connect_->Hide();
    });
  }
  HRESULT STDMETHODCALLTYPE Show() override {
    return Guard(IID__Connect, [&] {
      RequireIde();
      connect_->Show();
    });
  }
  HRESULT STDMETHODCALLTYPE AddToAddInCommandBar(BSTR* sCaption, IDispatch** control) override {
    return Guard(IID__Connect, [&] {
      // Both pointers are checked before the button is added: a failure leaves no button behind.
      const std::string caption = com::Utf8Of(com::OutParameter(sCaption));
      IDispatch*& out = com::OutParameter(control);
      out = nullptr;
      RequireIde();
      ReturnObject(connect_->AddToAddInCommandBar(caption), &out);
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

  // ---- INativeObject
  HRESULT STDMETHODCALLTYPE GetNative(std::shared_ptr<host::Object>* native) override {
    return com::HandOutNative(native, connect_);
  }

 private:
  void* OtherInterface(REFIID iid) override {
    return IsEqualIID(iid, com::NativeObjectIid(com::kServerObjects))
               ? static_cast<com::INativeObject<host::Object>*>(this)
               : nullptr;
  }

  // Show, Hide and AddToAddInCommandBar act on the IDE: called before it is known (no connection,
  // no VBInstance), they fail with VB's "object not set" rather than do nothing and say S_OK.
  void RequireIde() const { host::Required(connect_->VBInstance()); }

  template <class Body>
  HRESULT Guard(REFIID iid, Body&& body) {
    // The object stays alive while a call that may release its last outside reference runs.
    const com::ComPtr<_Connect> self(static_cast<_Connect*>(this));
    return com::ComBoundary(kSource, iid, std::forward<Body>(body));
  }

  std::shared_ptr<NativeConnect> connect_;
};

}  // namespace

HRESULT CreateConnectObject(REFIID iid, void** object) {
  return com::ComBoundary(kSource, IID_IUnknown, [&] {
    const com::ComPtr<_Connect> connect(new ConnectObject());
    com::ThrowIfFailed(connect->QueryInterface(iid, object));
  });
}

}  // namespace tessaly::addin::win32
