#include "com/errors.h"

#include <cstdio>
#include <string_view>

#include "com/com.h"
#include "com/unicode.h"

namespace tessaly::com {

namespace {

// The run-time errors that Tessaly's objects and the IDE's raise, each as an HRESULT with the text
// VB shows for it. A HostError with one of these texts goes out as VB's own error of that text
// (FACILITY_CONTROL with VB's error number, listed first), which every VB and VBScript client shows
// by its number; an HRESULT is described by the first row that has it.
struct KnownError {
  HRESULT code;
  const char* text;
};

constexpr KnownError kKnownErrors[] = {
    {VbError(438), "Object doesn't support this property or method"},
    {DISP_E_UNKNOWNNAME, "Object doesn't support this property or method"},
    {DISP_E_MEMBERNOTFOUND, "Object doesn't support this property or method"},
    {VbError(13), host::kTypeMismatch},
    {DISP_E_TYPEMISMATCH, host::kTypeMismatch},
    {E_NOINTERFACE, host::kTypeMismatch},
    {VbError(450), "Wrong number of arguments or invalid property assignment"},
    {DISP_E_BADPARAMCOUNT, "Wrong number of arguments or invalid property assignment"},
    {VbError(449), "Argument not optional"},
    {DISP_E_PARAMNOTOPTIONAL, "Argument not optional"},
    {VbError(6), "Overflow"},
    {DISP_E_OVERFLOW, "Overflow"},
    {VbError(9), host::kSubscriptOutOfRange},
    {DISP_E_BADINDEX, host::kSubscriptOutOfRange},
    {VbError(7), "Out of memory"},
    {E_OUTOFMEMORY, "Out of memory"},
    {VbError(5), host::kInvalidArgument},
    {E_INVALIDARG, host::kInvalidArgument},
    {VbError(91), host::kObjectNotSet},
    {E_POINTER, host::kObjectNotSet},
    {VbError(424), host::kObjectRequired},
    {VbError(383), "Can't assign to read-only property"},
    {VbError(429), "ActiveX component can't create object"},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface"},
};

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

std::string DescribeHResult(HRESULT hr) {
  for (const KnownError& known : kKnownErrors) {
    if (known.code == hr) {
      return known.text;
    }
  }
  return SystemText(hr);
}

HRESULT HResultOfDescription(const std::string& description) {
  for (const KnownError& known : kKnownErrors) {
    if (description == known.text) {
      return known.code;
    }
  }
  return E_FAIL;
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
