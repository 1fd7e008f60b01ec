#include "com/errors.h"

#include <cstdio>

#include "com/com.h"
#include "com/unicode.h"
#include "host/error.h"

namespace tessaly::com {

namespace {

// The texts VB shows for the failures that late-bound calls typically report.
const char* VbText(HRESULT hr) {
  switch (hr) {
    case DISP_E_UNKNOWNNAME:
    case DISP_E_MEMBERNOTFOUND:
      return "Object doesn't support this property or method";
    case DISP_E_TYPEMISMATCH:
    case E_NOINTERFACE:
      return "Type mismatch";
    case DISP_E_BADPARAMCOUNT:
      return "Wrong number of arguments or invalid property assignment";
    case DISP_E_PARAMNOTOPTIONAL:
      return "Argument not optional";
    case DISP_E_OVERFLOW:
      return "Overflow";
    case DISP_E_BADINDEX:
      return "Subscript out of range";
    case E_OUTOFMEMORY:
      return "Out of memory";
    case E_INVALIDARG:
      return "Invalid procedure call or argument";
    case E_POINTER:
      return "Object variable or With block variable not set";
    default:
      return nullptr;
  }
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

std::string DescribeHResult(HRESULT hr) {
  if (const char* text = VbText(hr)) {
    return text;
  }
  return SystemText(hr);
}

void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) {
    throw host::HostError(DescribeHResult(hr));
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
      throw host::HostError(description.Utf8());
    }
  }
  throw host::HostError(DescribeHResult(hr));
}

void ThrowInvokeError(HRESULT hr, EXCEPINFO& info) {
  if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn != nullptr) {
    info.pfnDeferredFillIn(&info);
  }
  const Bstr source = Bstr::Attach(info.bstrSource);
  const Bstr description = Bstr::Attach(info.bstrDescription);
  const Bstr helpFile = Bstr::Attach(info.bstrHelpFile);
  info.bstrSource = info.bstrDescription = info.bstrHelpFile = nullptr;
  if (hr == DISP_E_EXCEPTION) {
    if (SysStringLen(description.Get()) != 0) {
      throw host::HostError(description.Utf8());
    }
    // Without a description: the SCODE, else the error number in VB's facility.
    HRESULT code = info.scode;
    if (code == 0) {
      code = info.wCode != 0 ? MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info.wCode) : E_FAIL;
    }
    throw host::HostError(DescribeHResult(code));
  }
  throw host::HostError(DescribeHResult(hr));
}

}  // namespace tessaly::com
