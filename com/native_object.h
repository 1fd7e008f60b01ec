#pragma once

// How the C++ objects behind Tessaly's own COM objects travel through the IDE and back. When the
// IDE hands back an object that Tessaly made (the finder document that CreateToolWindow creates
// from its ProgID), the adapter asks it for INativeObject and gets the C++ object itself rather
// than a late-bound wrapper. The other way, a C++ object that derives from ComIdentity leads to
// the COM object that wraps it, so that it can be handed to the IDE or a client as that object.
//
// INativeObject carries C++ objects, so it is private to this module: it is never registered,
// never marshalled, and the IID is this module's own (another module must use another).

#include <memory>

#include "com/com.h"
#include "host/ide.h"

namespace tessaly::com {

// {8E0D6B52-3F1A-4C7E-9A25-6D41B7C0E913}
MIDL_INTERFACE("8E0D6B52-3F1A-4C7E-9A25-6D41B7C0E913")
INativeObject : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetNative(std::shared_ptr<host::Object> * native) = 0;
};

// Mixed into a C++ object that a COM object of this module owns and wraps.
class ComIdentity {
 public:
  ComIdentity() = default;
  ComIdentity(const ComIdentity&) = delete;
  ComIdentity& operator=(const ComIdentity&) = delete;
  virtual ~ComIdentity() = default;

  // Set by the COM object while it lives; not owned (the COM object owns this object).
  void BindComObject(IDispatch* object) { comObject_ = object; }
  ComPtr<IDispatch> ComObject() const { return ComPtr<IDispatch>(comObject_); }

 private:
  IDispatch* comObject_ = nullptr;
};

}  // namespace tessaly::com

__CRT_UUID_DECL(tessaly::com::INativeObject, 0x8e0d6b52, 0x3f1a, 0x4c7e, 0x9a, 0x25, 0x6d, 0x41,
                0xb7, 0xc0, 0xe9, 0x13)
