#pragma once

// Turning failed COM calls into HostError with the best description available: the callee's
// EXCEPINFO, its IErrorInfo, or the text VB shows for the HRESULT.

#include <string>

#include "com/win.h"

namespace tessaly::com {

// The description of a failure: the error object's, else VB's or the system's text for hr.
std::string DescribeHResult(HRESULT hr);

// Throws HostError when hr failed; the description comes from the thread's error object when
// `object` says it supports error information for iid, else from hr.
void ThrowIfFailed(HRESULT hr);
void ThrowIfFailed(HRESULT hr, IUnknown* object, REFIID iid);

// Throws HostError for a failed IDispatch::Invoke: DISP_E_EXCEPTION takes its description from
// the EXCEPINFO (which this frees), every other failure from hr.
[[noreturn]] void ThrowInvokeError(HRESULT hr, EXCEPINFO& info);

}  // namespace tessaly::com
