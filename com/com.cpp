#include "com/com.h"

#include "base/error.h"
#include "com/errors.h"
#include "com/unicode.h"

namespace tessaly::com {

Bstr::Bstr(std::wstring_view text)
    : bstr_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  if (bstr_ == nullptr) {
    throw base::Error(base::ErrorCode::kOutOfMemory);
  }
}

Bstr::Bstr(std::string_view utf8) : Bstr(std::wstring_view(Widen(utf8))) {}

std::string Bstr::Utf8() const {
  return Utf8Of(bstr_);
}

std::string Utf8Of(BSTR bstr) {
  if (bstr == nullptr) {
    return {};
  }
  return Narrow(std::wstring_view(bstr, SysStringLen(bstr)));
}

BSTR AllocBstr(std::string_view utf8) {
  return Bstr(utf8).Release();
}

Variant Variant::Int32(std::int32_t value) {
  Variant v;
  V_VT(v.Get()) = VT_I4;
  V_I4(v.Get()) = value;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  V_VT(v.Get()) = VT_BOOL;
  V_BOOL(v.Get()) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::String(std::string_view utf8) {
  Variant v;
  V_BSTR(v.Get()) = AllocBstr(utf8);
  V_VT(v.Get()) = VT_BSTR;
  return v;
}

Variant Variant::Dispatch(IDispatch* dispatch) {
  Variant v;
  V_VT(v.Get()) = VT_DISPATCH;
  V_DISPATCH(v.Get()) = dispatch;
  if (dispatch != nullptr) {
    dispatch->AddRef();
  }
  return v;
}

Variant Variant::RefInt32(LONG* value) {
  Variant v;
  V_VT(v.Get()) = VT_BYREF | VT_I4;
  V_I4REF(v.Get()) = value;
  return v;
}

Variant Variant::RefBool(VARIANT_BOOL* value) {
  Variant v;
  V_VT(v.Get()) = VT_BYREF | VT_BOOL;
  V_BOOLREF(v.Get()) = value;
  return v;
}

Variant Variant::RefDispatch(IDispatch** value) {
  Variant v;
  V_VT(v.Get()) = VT_BYREF | VT_DISPATCH;
  V_DISPATCHREF(v.Get()) = value;
  return v;
}

Variant Variant::ConvertedTo(VARTYPE type) const {
  Variant converted;
  const HRESULT hr = VariantChangeType(converted.Get(), const_cast<VARIANT*>(&value_), 0, type);
  if (FAILED(hr)) {
    throw base::Error(hr == E_OUTOFMEMORY ? base::ErrorCode::kOutOfMemory
                                          : base::ErrorCode::kTypeMismatch);
  }
  return converted;
}

std::int32_t Variant::AsInt32() const {
  return V_I4(ConvertedTo(VT_I4).Get());
}

bool Variant::AsBool() const {
  return V_BOOL(ConvertedTo(VT_BOOL).Get()) != VARIANT_FALSE;
}

std::string Variant::AsString() const {
  return Utf8Of(V_BSTR(ConvertedTo(VT_BSTR).Get()));
}

ComPtr<IDispatch> Variant::AsDispatch() const {
  ComPtr<IUnknown> unknown = AsUnknown();
  ComPtr<IDispatch> dispatch;
  if (unknown && FAILED(unknown.As(&dispatch))) {
    throw base::Error(base::ErrorCode::kTypeMismatch);
  }
  return dispatch;
}

ComPtr<IUnknown> Variant::AsUnknown() const {
  const VARIANT* value = &value_;
  Variant dereferenced;
  if ((V_VT(value) & VT_BYREF) != 0) {
    ThrowIfFailed(VariantCopyInd(dereferenced.Out(), const_cast<VARIANT*>(value)));
    value = dereferenced.Get();
  }
  switch (V_VT(value)) {
    case VT_EMPTY:
    case VT_NULL:
      return nullptr;
    case VT_DISPATCH:
      return ComPtr<IUnknown>(V_DISPATCH(value));
    case VT_UNKNOWN:
      return ComPtr<IUnknown>(V_UNKNOWN(value));
    default:
      throw base::Error(base::ErrorCode::kTypeMismatch);
  }
}

ComApartment::ComApartment() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ThrowIfFailed(hr);
  initialised_ = true;
}

ComApartment::~ComApartment() {
  if (initialised_) {
    CoUninitialize();
  }
}

}  // namespace tessaly::com
