#include "com/native_object.h"

#include <cstdint>

#include "com/type_library.h"

namespace tessaly::com {

IID NativeObjectIid(REFIID family) {
  IID iid = family;
  iid.Data1 ^= static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(ThisModule()));
  return iid;
}

std::shared_ptr<host::Object> NativeOf(IUnknown* object, REFIID family) {
  ComPtr<INativeObject> native;
  std::shared_ptr<host::Object> result;
  const IID iid = NativeObjectIid(family);
  if (object != nullptr &&
      SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(native.GetAddressOf())))) {
    native->GetNative(&result);
  }
  return result;
}

}  // namespace tessaly::com
