#pragma once

// How the C++ objects behind Tessaly's own COM objects travel through a client and back. When the
// IDE hands back an object that Tessaly made (the finder document that CreateToolWindow creates
// from its ProgID), the adapter asks it for INativeObject and gets the C++ object itself rather
// than a late-bound wrapper. The other way, a C++ object that derives from ComIdentity leads to
// the COM object that wraps it, so that it can be handed to the IDE or a client as that object.
//
// INativeObject carries C++ objects, so it is private to one module: it is never registered and
// never marshalled. Each family of objects answers it under an IID of its own (the add-in
// server's objects under kServerObjects, the stand-in IDE's under theirs), made unique to the
// module (NativeObjectIid), so that an adapter never takes the objects of another family, or of
// another module whose C++ types and heap are not its own, for its own.

#include <memory>
#include <type_traits>

#include "com/com.h"

namespace tessaly::com {

// The interface; ask for it with the IID of the family wanted. Every object of a family hands out
// the same C++ base type, T.
template <class T>
struct INativeObject : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetNative(std::shared_ptr<T>* native) = 0;
};

// The family of the add-in server's objects (Connect, the finder document).
// {8E0D6B52-3F1A-4C7E-9A25-6D41B7C0E913}
inline constexpr IID kServerObjects = {
    0x8E0D6B52, 0x3F1A, 0x4C7E, {0x9A, 0x25, 0x6D, 0x41, 0xB7, 0xC0, 0xE9, 0x13}};

// The IID under which this module's objects of a family answer INativeObject: the family's IID
// with this module's load address mixed into its first field.
IID NativeObjectIid(REFIID family);

// The C++ object behind object when it is one of this module's objects of that family, else
// nullptr.
template <class T>
std::shared_ptr<T> NativeOf(IUnknown* object, REFIID family) {
  ComPtr<INativeObject<T>> native;
  std::shared_ptr<T> result;
  const IID iid = NativeObjectIid(family);
  if (object != nullptr &&
      SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(native.GetAddressOf())))) {
    native->GetNative(&result);
  }
  return result;
}

// INativeObject::GetNative's body: hands out the object.
template <class T>
HRESULT HandOutNative(std::shared_ptr<T>* out,
                      std::type_identity_t<std::shared_ptr<T>> native) noexcept {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = std::move(native);
  return S_OK;
}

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
