#include "addin/win32/class_factory.h"

#include <new>

#include "com/com.h"
#include "com/com_object.h"
#include "com/module_counts.h"

namespace tessaly::addin::win32 {

namespace {

// A class object does not count as a live object of the module; LockServer is the client's way
// to keep the module loaded while it holds one.
class ClassFactory final : public com::ComObject<IClassFactory> {
 public:
  explicit ClassFactory(const ServerClass& server) : server_(server) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr) {
      return CLASS_E_NOAGGREGATION;
    }
    return server_.create(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      com::LockModule();
    } else {
      com::UnlockModule();
    }
    return S_OK;
  }

 private:
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      return static_cast<IClassFactory*>(this);
    }
    return nullptr;
  }

  const ServerClass& server_;
};

}  // namespace

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) noexcept {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  const ServerClass* server = FindClass(clsid);
  if (server == nullptr) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  auto* factory = new (std::nothrow) ClassFactory(*server);
  if (factory == nullptr) {
    return E_OUTOFMEMORY;
  }
  const com::ComPtr<IClassFactory> owner(factory);
  return factory->QueryInterface(iid, object);
}

}  // namespace tessaly::addin::win32
