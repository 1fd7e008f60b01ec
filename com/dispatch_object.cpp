#include "com/dispatch_object.h"

#include <new>
#include <vector>

#include "com/arguments.h"
#include "com/com_boundary.h"

namespace tessaly::com {

namespace {

// Where a VARIANT keeps its value: a DECIMAL fills the whole VARIANT (its reserved first word is
// the type), every other type sits in the union after the type and the reserved words.
void* ValueAddress(VARIANT* value) {
  if (V_VT(value) == VT_DECIMAL) {
    return &V_DECIMAL(value);
  }
  return &V_BYREF(value);
}

// Script clients pass their variables by reference as VARIANTs (VT_BYREF | VT_VARIANT). Where the
// member takes the value's own type by reference (BSTR*, VARIANT_BOOL*, IDispatch**, ...), Wine's
// ITypeInfo::Invoke does not convert them; the argument is handed on as a reference to the value
// inside the caller's VARIANT instead, so that what the member writes reaches the caller. Values
// that are not plain (records, nested references) are left to the type information as they came.
std::vector<VARIANT> UnwrapVariantReferences(const DISPPARAMS& params) {
  std::vector<VARIANT> args(params.rgvarg, params.rgvarg + params.cArgs);
  for (VARIANT& arg : args) {
    if (V_VT(&arg) != (VT_BYREF | VT_VARIANT) || V_VARIANTREF(&arg) == nullptr) {
      continue;
    }
    VARIANT* inner = V_VARIANTREF(&arg);
    const VARTYPE type = V_VT(inner);
    if ((type & VT_BYREF) != 0 || type == VT_VARIANT || type == VT_EMPTY || type == VT_NULL ||
        type == VT_RECORD) {
      continue;
    }
    V_VT(&arg) = static_cast<VARTYPE>(VT_BYREF | type);
    V_BYREF(&arg) = ValueAddress(inner);
  }
  return args;
}

}  // namespace

HRESULT DualGetTypeInfo(const DualInterface& first, UINT index, ITypeInfo** info) noexcept {
  if (info == nullptr) {
    return E_POINTER;
  }
  *info = nullptr;
  if (index != 0) {
    return DISP_E_BADINDEX;
  }
  *info = first.info.Get();
  (*info)->AddRef();
  return S_OK;
}

HRESULT DualGetIDsOfNames(std::span<const DualInterface> duals, REFIID iid, LPOLESTR* names,
                          UINT count, DISPID* ids) noexcept {
  if (!IsEqualIID(iid, IID_NULL)) {
    return DISP_E_UNKNOWNINTERFACE;
  }
  if (names == nullptr || ids == nullptr) {
    return E_POINTER;
  }
  HRESULT hr = DISP_E_UNKNOWNNAME;
  for (const DualInterface& dual : duals) {
    hr = dual.info->GetIDsOfNames(names, count, ids);
    if (hr != DISP_E_UNKNOWNNAME) {
      return hr;
    }
  }
  return hr;
}

HRESULT DualInvoke(std::span<const DualInterface> duals, DISPID id, REFIID iid, WORD flags,
                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argError) noexcept {
  if (!IsEqualIID(iid, IID_NULL)) {
    return DISP_E_UNKNOWNINTERFACE;
  }
  if (const HRESULT checked = CheckArguments(params); FAILED(checked)) {
    return checked;
  }
  DISPPARAMS unwrapped{};
  std::vector<VARIANT> args;
  if (params != nullptr) {
    unwrapped = *params;
    try {
      args = UnwrapVariantReferences(*params);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    unwrapped.rgvarg = args.empty() ? nullptr : args.data();
  }
  HRESULT hr = DISP_E_MEMBERNOTFOUND;
  for (const DualInterface& dual : duals) {
    SetErrorInfo(0, nullptr);
    hr = dual.info->Invoke(dual.instance, id, flags, &unwrapped, result, excepInfo, argError);
    if (hr != DISP_E_MEMBERNOTFOUND) {
      break;
    }
  }
  // A member that failed with an error object: its description goes on as the exception.
  return ErrorInfoToExcepInfo(hr, excepInfo);
}

}  // namespace tessaly::com
