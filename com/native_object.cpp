#include "com/native_object.h"

#include <cstdint>

#include "com/type_library.h"

namespace tessaly::com {

IID NativeObjectIid(REFIID family) {
  IID iid = family;
  iid.Data1 ^= static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(ThisModule()));
  return iid;
}

}  // namespace tessaly::com
