#pragma once

// Failures and HRESULTs, both ways, from the one table of errors (base/error.h): a failed COM
// call becomes a ComError that keeps its HRESULT, knows its error code where the table has one,
// and carries the best description available (the callee's EXCEPINFO, its IErrorInfo, or the text
// VB shows for the HRESULT); a base::Error goes back out as its code's HRESULT.

#include <string>

#include "base/error.h"
#include "com/win.h"

namespace tessaly::com {

// A base::Error that knows its HRESULT.
class ComError : public base::Error {
 public:
  ComError(HRESULT code, const std::string& description);
  HRESULT HResult() const { return hresult_; }

 private:
  HRESULT hresult_;
};

// The HRESULT of VB's run-time error number (FACILITY_CONTROL), as VB raises them.
constexpr HRESULT VbError(WORD number) {
  return static_cast<HRESULT>(base::VbHResult(number));
}

// The HRESULT that an error of code goes out as.
constexpr HRESULT HResultOf(base::ErrorCode code) {
  return static_cast<HRESULT>(base::KindOf(code).hresult);
}

// The error code of an HRESULT: VB's error of that number, or the error that a system HRESULT
// stands for (DISP_E_TYPEMISMATCH is VB's "Type mismatch"); kFailed for any other.
base::ErrorCode ErrorCodeOf(HRESULT hr);

// The description of a failure: the text VB shows for hr, else the system's text with the code.
std::string DescribeHResult(HRESULT hr);

// The error of a failed HRESULT as the core sees it: its code and description, going out again as
// its code's HRESULT.
base::Error ErrorOfHResult(HRESULT hr);

// Throws ComError(hr) when hr failed; the description comes from the thread's error object when
// `object` says it supports error information for iid, else from hr.
void ThrowIfFailed(HRESULT hr);
void ThrowIfFailed(HRESULT hr, IUnknown* object, REFIID iid);

// Throws ComError for a failed IDispatch::Invoke: DISP_E_EXCEPTION takes its description and code
// from the EXCEPINFO (which this frees), every other failure keeps hr.
[[noreturn]] void ThrowInvokeError(HRESULT hr, EXCEPINFO& info);

}  // namespace tessaly::com
