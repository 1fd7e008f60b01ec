#pragma once

#include "com/native_object.h"
#include "host/error.h"

namespace tessaly::host::win32 {

template <class Kind>
std::shared_ptr<Kind> ObjectAs(IDispatch* dispatch,
                               std::shared_ptr<Kind> (*wrap)(com::ComPtr<IDispatch>)) {
  if (dispatch == nullptr) {
    return nullptr;
  }
  com::ComPtr<com::INativeObject> native;
  if (SUCCEEDED(dispatch->QueryInterface(IID_PPV_ARGS(&native)))) {
    std::shared_ptr<host::Object> object;
    native->GetNative(&object);
    auto typed = std::dynamic_pointer_cast<Kind>(object);
    if (!typed) {
      throw HostError("Type mismatch");
    }
    return typed;
  }
  return wrap(com::ComPtr<IDispatch>(dispatch));
}

}  // namespace tessaly::host::win32
