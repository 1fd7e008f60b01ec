#include "com/arguments.h"

#include "base/error.h"
#include "com/errors.h"

namespace tessaly::com {

HRESULT CheckArguments(const DISPPARAMS* params) noexcept {
  if (params == nullptr) {
    return S_OK;
  }
  if ((params->cArgs != 0 && params->rgvarg == nullptr) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr)) {
    return DISP_E_BADPARAMCOUNT;
  }
  return S_OK;
}

UINT PositionalCount(const DISPPARAMS& params) {
  return params.cArgs - params.cNamedArgs;
}

VARIANT& ArgumentAt(DISPPARAMS& params, UINT index) {
  if (index >= PositionalCount(params)) {
    throw base::Error(base::ErrorCode::kArgumentNotOptional);
  }
  return params.rgvarg[params.cArgs - 1 - index];
}

bool HasArgument(DISPPARAMS& params, UINT index) {
  if (index >= PositionalCount(params)) {
    return false;
  }
  const VARIANT& arg = ArgumentAt(params, index);
  return !(V_VT(&arg) == VT_ERROR && V_ERROR(&arg) == DISP_E_PARAMNOTFOUND);
}

Variant Dereferenced(const VARIANT& value) {
  Variant copy;
  const HRESULT hr = VariantCopyInd(copy.Out(), const_cast<VARIANT*>(&value));
  if (FAILED(hr)) {
    throw base::Error(hr == E_OUTOFMEMORY ? base::ErrorCode::kOutOfMemory
                                          : base::ErrorCode::kTypeMismatch);
  }
  return copy;
}

Variant ArgumentValue(DISPPARAMS& params, UINT index) {
  if (!HasArgument(params, index)) {
    throw base::Error(base::ErrorCode::kArgumentNotOptional);
  }
  return Dereferenced(ArgumentAt(params, index));
}

Variant PutValue(DISPPARAMS& params) {
  for (UINT i = 0; i < params.cNamedArgs; ++i) {
    if (params.rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) {
      return Dereferenced(params.rgvarg[i]);
    }
  }
  throw base::Error(base::ErrorCode::kArgumentNotOptional);
}

void WriteByReference(VARIANT& arg, const Variant& value) {
  switch (V_VT(&arg)) {
    case VT_BYREF | VT_VARIANT: {
      Variant copy;
      ThrowIfFailed(VariantCopy(copy.Out(), const_cast<VARIANT*>(value.Get())));
      VariantClear(V_VARIANTREF(&arg));
      *V_VARIANTREF(&arg) = copy.Detach();
      return;
    }
    case VT_BYREF | VT_I4:
      *V_I4REF(&arg) = V_I4(value.ConvertedTo(VT_I4).Get());
      return;
    case VT_BYREF | VT_BOOL:
      *V_BOOLREF(&arg) = V_BOOL(value.ConvertedTo(VT_BOOL).Get());
      return;
    case VT_BYREF | VT_BSTR: {
      Variant text = value.ConvertedTo(VT_BSTR);
      SysFreeString(*V_BSTRREF(&arg));
      *V_BSTRREF(&arg) = V_BSTR(text.Get());
      V_VT(text.Get()) = VT_EMPTY;  // the string now belongs to the caller
      return;
    }
    case VT_BYREF | VT_DISPATCH: {
      Variant object = value.ConvertedTo(VT_DISPATCH);
      if (*V_DISPATCHREF(&arg) != nullptr) {
        (*V_DISPATCHREF(&arg))->Release();
      }
      *V_DISPATCHREF(&arg) = V_DISPATCH(object.Get());
      V_VT(object.Get()) = VT_EMPTY;  // the reference now belongs to the caller
      return;
    }
    default:
      throw base::Error(base::ErrorCode::kTypeMismatch, "ByRef argument type mismatch");
  }
}

}  // namespace tessaly::com
