#include "com/dispatch.h"

#include <algorithm>
#include <string>

#include "base/error.h"
#include "com/errors.h"

namespace tessaly::com {

namespace {

HRESULT LookUp(IDispatch* object, std::wstring_view name, DISPID& id) {
  std::wstring copy(name);
  LPOLESTR names[] = {copy.data()};
  id = DISPID_UNKNOWN;
  return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

DISPID IdOfName(IDispatch* object, std::wstring_view name) {
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = LookUp(object, name, id);
  if (FAILED(hr)) {
    throw ErrorOfHResult(hr);
  }
  return id;
}

Variant Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT>& reversed,
               DISPID* named, UINT namedCount) {
  DISPPARAMS params{};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  params.rgdispidNamedArgs = named;
  params.cNamedArgs = namedCount;
  Variant result;
  EXCEPINFO info{};
  UINT argError = 0;
  const HRESULT hr = object->Invoke(
      id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
      (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 ? nullptr : result.Out(),
      &info, &argError);
  if (FAILED(hr)) {
    ThrowInvokeError(hr, info);
  }
  return result;
}

Variant Call(IDispatch* object, std::wstring_view name, WORD flags,
             std::initializer_list<VARIANT> args) {
  if (object == nullptr) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }
  const DISPID id = IdOfName(object, name);
  // The arguments are shallow copies: the caller's Variants keep ownership.
  std::vector<VARIANT> reversed(args.begin(), args.end());
  std::reverse(reversed.begin(), reversed.end());
  return Invoke(object, id, flags, reversed, nullptr, 0);
}

}  // namespace

Variant GetProperty(IDispatch* object, std::wstring_view name,
                    std::initializer_list<VARIANT> args) {
  return Call(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
}

void PutProperty(IDispatch* object, std::wstring_view name, const VARIANT& value,
                 bool byReference) {
  if (object == nullptr) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }
  const DISPID id = IdOfName(object, name);
  std::vector<VARIANT> args{value};
  DISPID named = DISPID_PROPERTYPUT;
  Invoke(object, id, byReference ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, args, &named, 1);
}

Variant CallMethod(IDispatch* object, std::wstring_view name, std::initializer_list<VARIANT> args) {
  return Call(object, name, DISPATCH_METHOD, args);
}

bool HasMembers(IDispatch* object, std::initializer_list<std::wstring_view> names) {
  return std::all_of(names.begin(), names.end(), [object](std::wstring_view name) {
    DISPID id = DISPID_UNKNOWN;
    return SUCCEEDED(LookUp(object, name, id));
  });
}

ComPtr<IDispatch> RequireObject(const Variant& value) {
  ComPtr<IDispatch> object = value.AsDispatch();
  if (!object) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }
  return object;
}

std::vector<Variant> EnumerateCollection(IDispatch* collection) {
  if (collection == nullptr) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }
  std::vector<VARIANT> none;
  const Variant enumerator =
      Invoke(collection, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, nullptr, 0);
  ComPtr<IUnknown> unknown = enumerator.AsUnknown();
  ComPtr<IEnumVARIANT> items;
  if (!unknown || FAILED(unknown.As(&items))) {
    throw base::Error(base::ErrorCode::kNoSuchMember);
  }
  std::vector<Variant> result;
  for (;;) {
    Variant item;
    ULONG fetched = 0;
    const HRESULT hr = items->Next(1, item.Out(), &fetched);
    ThrowIfFailed(hr);
    if (hr != S_OK || fetched == 0) {
      break;
    }
    result.push_back(std::move(item));
  }
  return result;
}

}  // namespace tessaly::com
