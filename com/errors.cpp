#include "com/errors.h"

#include <cstdio>
#include <string_view>

#include "com/com.h"
#include "com/unicode.h"

namespace tessaly::com {

namespace {

// The system HRESULTs that are one of the table's errors: a call that fails with one is described
// by VB's text for that error, as VB describes it.
struct SameError {
  HRESULT hresult;
  base::ErrorCode code;
};

constexpr SameError kSystemErrors[] = {
    {DISP_E_UNKNOWNNAME, base::ErrorCode::kNoSuchMember},
    {DISP_E_MEMBERNOTFOUND, base::ErrorCode::kNoSuchMember},
    {DISP_E_TYPEMISMATCH, base::ErrorCode::kTypeMismatch},
    {E_NOINTERFACE, base::ErrorCode::kTypeMismatch},
    {DISP_E_BADPARAMCOUNT, base::ErrorCode::kWrongArgumentCount},
    {DISP_E_PARAMNOTOPTIONAL, base::ErrorCode::kArgumentNotOptional},
    {DISP_E_OVERFLOW, base::ErrorCode::kOverflow},
    {DISP_E_BADINDEX, base::ErrorCode::kSubscriptOutOfRange},
    {E_OUTOFMEMORY, base::ErrorCode::kOutOfMemory},
    {E_INVALIDARG, base::ErrorCode::kInvalidArgument},
    {E_POINTER, base::ErrorCode::kObjectNotSet},
    {DISP_E_UNKNOWNINTERFACE, base::ErrorCode::kUnknownInterface},
};

// The table's error of hr, when it has one.
const base::ErrorKind* KnownKind(HRESULT hr) {
  if (HRESULT_FACILITY(hr) == FACILITY_CONTROL) {
    for (const base::ErrorKind& kind : base::kErrors) {
      if (kind.vbNumber != 0 && VbError(kind.vbNumber) == hr) {
        return &kind;
      }
    }
  }
  for (const SameError& same : kSystemErrors) {
    if (same.hresult == hr) {
      return &base::KindOf(same.code);
    }
  }
  return nullptr;
}

std::string SystemText(HRESULT hr) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length != 0 && buffer != nullptr) {
    text.assign(buffer, length);
    LocalFree(buffer);
  }
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
  std::string description = "Automation error 0x";
  description += code;
  if (!text.empty()) {
    description += ": " + Narrow(text);
  }
  return description;
}

}  // namespace

ComError::ComError(HRESULT code, const std::string& description)
    : base::Error(ErrorCodeOf(code), description), hresult_(code) {}

base::ErrorCode ErrorCodeOf(HRESULT hr) {
  const base::ErrorKind* kind = KnownKind(hr);
  return kind != nullptr ? kind->code : base::ErrorCode::kFailed;
}

std::string DescribeHResult(HRESULT hr) {
  const base::ErrorKind* kind = KnownKind(hr);
  return kind != nullptr ? std::string(kind->text) : SystemText(hr);
}

base::Error ErrorOfHResult(HRESULT hr) {
  return base::Error(ErrorCodeOf(hr), DescribeHResult(hr));
}

void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) {
    throw ComError(hr, DescribeHResult(hr));
  }
}

void ThrowIfFailed(HRESULT hr, IUnknown* object, REFIID iid) {
  if (SUCCEEDED(hr)) {
    return;
  }
  ComPtr<ISupportErrorInfo> support;
  if (object != nullptr && SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(&support))) &&
      support->InterfaceSupportsErrorInfo(iid) == S_OK) {
    ComPtr<IErrorInfo> info;
    Bstr description;
    if (GetErrorInfo(0, &info) == S_OK && info &&
        SUCCEEDED(info->GetDescription(description.Out())) &&
        SysStringLen(description.Get()) != 0) {
      throw ComError(hr, description.Utf8());
    }
  }
  throw ComError(hr, DescribeHResult(hr));
}

void ThrowInvokeError(HRESULT hr, EXCEPINFO& info) {
  if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn != nullptr) {
    info.pfnDeferredFillIn(&info);
  }
  const Bstr source = Bstr::Attach(info.bstrSource);
  const Bstr description = Bstr::Attach(info.bstrDescription);
  const Bstr helpFile = Bstr::Attach(info.bstrHelpFile);
  info.bstrSource = info.bstrDescription = info.bstrHelpFile = nullptr;
  if (hr != DISP_E_EXCEPTION) {
    throw ComError(hr, DescribeHResult(hr));
  }
  // The exception's own code: its SCODE, else its error number in VB's facility.
  HRESULT code = info.scode;
  if (code == 0) {
    code = info.wCode != 0 ? VbError(info.wCode) : E_FAIL;
  }
  if (SysStringLen(description.Get()) != 0) {
    throw ComError(code, description.Utf8());
  }
  throw ComError(code, DescribeHResult(code));
}

}  // namespace tessaly::com
