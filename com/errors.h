#pragma once

// Failures and HRESULTs, both ways, from one table of the run-time errors VB knows by text: a
// failed COM call becomes a ComError that keeps its HRESULT and carries the best description
// available (the callee's EXCEPINFO, its IErrorInfo, or the text VB shows for the HRESULT); a
// HostError raised with one of VB's texts goes back out as that error's HRESULT.

#include <string>

#include "com/win.h"
#include "host/error.h"

namespace tessaly::com {

// A HostError that knows its HRESULT.
class ComError : public host::HostError {
 public:
  ComError(HRESULT code, const std::string& description)
      : host::HostError(description), code_(code) {}
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

// The HRESULT of VB's run-time error number (FACILITY_CONTROL), as VB raises them.
constexpr HRESULT VbError(WORD number) {
  return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number);
}

// The description of a failure: the text VB shows for hr, else the system's text with the code.
std::string DescribeHResult(HRESULT hr);

// The HRESULT of a HostError by its description (VB's texts); E_FAIL for any other text.
HRESULT HResultOfDescription(const std::string& description);

// Throws ComError(hr) when hr failed; the description comes from the thread's error object when
// `object` says it supports error information for iid, else from hr.
void ThrowIfFailed(HRESULT hr);
void ThrowIfFailed(HRESULT hr, IUnknown* object, REFIID iid);

// Throws ComError for a failed IDispatch::Invoke: DISP_E_EXCEPTION takes its description and code
// from the EXCEPINFO (which this frees), every other failure keeps hr.
[[noreturn]] void ThrowInvokeError(HRESULT hr, EXCEPINFO& info);

}  // namespace tessaly::com
