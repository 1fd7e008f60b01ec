#pragma once

#include "base/error.h"
#include "com/native_object.h"

namespace tessaly::host::win32 {

template <class Kind, class Wrap>
std::shared_ptr<Kind> ObjectAs(IDispatch* dispatch, Wrap&& wrap) {
  if (dispatch == nullptr) {
    return nullptr;
  }
  if (std::shared_ptr<host::Object> object =
          com::NativeOf<host::Object>(dispatch, com::kServerObjects)) {
    auto typed = std::dynamic_pointer_cast<Kind>(object);
    if (!typed) {
      throw base::Error(base::ErrorCode::kTypeMismatch);
    }
    return typed;
  }
  return wrap(com::ComPtr<IDispatch>(dispatch));
}

}  // namespace tessaly::host::win32
