#pragma once

// The one idiom at every COM method of Tessaly's objects: the body runs inside a catch-all, and
// any exception becomes a failure HRESULT with its description, which a VB or VBScript client sees
// as Err. No exception crosses the boundary. Through the vtable the description goes in the
// thread's error object (IErrorInfo); through IDispatch::Invoke in the EXCEPINFO.

#include <string>

#include "com/errors.h"
#include "com/win.h"

namespace tessaly::com {

// A failure as it goes out: its HRESULT and description.
struct Failure {
  HRESULT code;
  std::string description;
};

// The HRESULT and description of the exception being handled: a ComError's own HRESULT, a
// base::Error's by its code (see errors.h), out of memory as E_OUTOFMEMORY, anything else E_FAIL (a
// standard exception) or E_UNEXPECTED.
Failure CurrentFailure() noexcept;

// Sets the thread's error object and returns code.
HRESULT ReportError(HRESULT code, const std::string& description, const wchar_t* source,
                    REFIID iid) noexcept;

// Turns the exception being handled into an HRESULT with its error object.
HRESULT ReportCurrentException(const wchar_t* source, REFIID iid) noexcept;

// Turns the exception being handled into DISP_E_EXCEPTION with the EXCEPINFO filled in (when the
// caller gave one), as an IDispatch::Invoke reports a failure of the member it called.
HRESULT ReportCurrentExceptionInfo(EXCEPINFO* info, const wchar_t* source) noexcept;

// Moves the thread's error object, set by a member that failed with code, into the EXCEPINFO of
// an IDispatch::Invoke: DISP_E_EXCEPTION then. Without an error object (or EXCEPINFO) code stays.
HRESULT ErrorInfoToExcepInfo(HRESULT code, EXCEPINFO* info) noexcept;

template <class Body>
HRESULT ComBoundary(const wchar_t* source, REFIID iid, Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (...) {
    return ReportCurrentException(source, iid);
  }
}

// An [out] pointer that must not be null: "Invalid procedure call or argument" (E_POINTER).
template <class T>
T& OutParameter(T* pointer) {
  if (pointer == nullptr) {
    throw ComError(E_POINTER, std::string(base::DescriptionOf(base::ErrorCode::kInvalidArgument)));
  }
  return *pointer;
}

}  // namespace tessaly::com
