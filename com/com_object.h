#pragma once

// The reference counting every COM object of Tessaly shares: allocated with new, deleted on the
// last Release. The object answers QueryInterface from its own short list (Interface).

#include "com/win.h"

namespace tessaly::com {

template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = Interface(iid);
    if (*object == nullptr) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // The interface pointer for iid (static_cast of this), or nullptr.
  virtual void* Interface(REFIID iid) = 0;

 private:
  ULONG references_ = 0;
};

}  // namespace tessaly::com
