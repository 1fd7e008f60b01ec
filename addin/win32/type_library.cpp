#include "addin/win32/type_library.h"

#include <new>
#include <vector>

#include "com/errors.h"

// This module, as the linker provides it.
extern "C" IMAGE_DOS_HEADER __ImageBase;  // NOLINT(bugprone-reserved-identifier)

namespace tessaly::addin::win32 {

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) {
      com::ThrowIfFailed(HRESULT_FROM_WIN32(GetLastError()));
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

com::ComPtr<ITypeLib> LoadEmbeddedTypeLib(int resource) {
  std::wstring path = ModulePath();
  if (resource != kTessalyTypeLib) {
    path += L"\\" + std::to_wstring(resource);
  }
  com::ComPtr<ITypeLib> library;
  com::ThrowIfFailed(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library));
  return library;
}

com::ComPtr<ITypeInfo> LoadTypeInfo(int resource, REFIID iid) {
  com::ComPtr<ITypeInfo> info;
  com::ThrowIfFailed(LoadEmbeddedTypeLib(resource)->GetTypeInfoOfGuid(iid, &info));
  return info;
}

HRESULT TypeInfoDispatch::GetTypeInfo(UINT index, ITypeInfo** info) const {
  if (info == nullptr) {
    return E_POINTER;
  }
  *info = nullptr;
  if (index != 0) {
    return DISP_E_BADINDEX;
  }
  *info = info_.Get();
  info_->AddRef();
  return S_OK;
}

HRESULT TypeInfoDispatch::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
  return info_->GetIDsOfNames(names, count, ids);
}

namespace {

// Script clients pass their variables by reference as VARIANTs (VT_BYREF | VT_VARIANT). Where the
// member takes the value's own type by reference (BSTR*, VARIANT_BOOL*, IDispatch**, ...), Wine's
// ITypeInfo::Invoke does not convert them; the argument is handed on as a reference to the
// value inside the caller's VARIANT instead, so that what the member writes reaches the caller.
std::vector<VARIANT> UnwrapVariantReferences(const DISPPARAMS& params) {
  std::vector<VARIANT> args(params.rgvarg, params.rgvarg + params.cArgs);
  for (VARIANT& arg : args) {
    if (V_VT(&arg) != (VT_BYREF | VT_VARIANT) || V_VARIANTREF(&arg) == nullptr) {
      continue;
    }
    VARIANT* inner = V_VARIANTREF(&arg);
    const VARTYPE type = V_VT(inner);
    if ((type & VT_BYREF) != 0 || type == VT_VARIANT || type == VT_EMPTY || type == VT_NULL) {
      continue;
    }
    V_VT(&arg) = static_cast<VARTYPE>(VT_BYREF | type);
    V_BYREF(&arg) = &V_NONE(inner);  // the start of the value inside the VARIANT
  }
  return args;
}

}  // namespace

HRESULT TypeInfoDispatch::Invoke(void* instance, DISPID id, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) const {
  SetErrorInfo(0, nullptr);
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
  const HRESULT hr = info_->Invoke(instance, id, flags, params != nullptr ? &unwrapped : nullptr,
                                   result, excepInfo, argError);
  if (FAILED(hr) && hr != DISP_E_EXCEPTION && excepInfo != nullptr) {
    // The method failed and set an error object: hand its description on as the exception.
    com::ComPtr<IErrorInfo> error;
    if (GetErrorInfo(0, &error) == S_OK && error) {
      *excepInfo = EXCEPINFO{};
      error->GetSource(&excepInfo->bstrSource);
      error->GetDescription(&excepInfo->bstrDescription);
      error->GetHelpFile(&excepInfo->bstrHelpFile);
      error->GetHelpContext(&excepInfo->dwHelpContext);
      excepInfo->scode = hr;
      return DISP_E_EXCEPTION;
    }
  }
  return hr;
}

}  // namespace tessaly::addin::win32
