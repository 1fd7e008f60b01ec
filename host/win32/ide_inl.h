#pragma once

#include "host/error.h"
#include "host/win32/native_object.h"

namespace tessaly::host::win32 {

template <class Kind>
std::shared_ptr<Kind> ObjectAs(IDispatch* dispatch,
                               std::shared_ptr<Kind> (*wrap)(ComPtr<IDispatch>)) {
  if (dispatch == nullptr) {
    return nullptr;
  }
  ComPtr<INativeObject> native;
  if (SUCCEEDED(dispatch->QueryInterface(IID_PPV_ARGS(&native)))) {
    std::shared_ptr<host::Object> object;
    native->GetNative(&object);
    auto typed = std::dynamic_pointer_cast<Kind>(object);
    if (!typed) {
      throw HostError("Type mismatch");
    }
    return typed;
  }
  return wrap(ComPtr<IDispatch>(dispatch));
}

}  // namespace tessaly::host::win32
