#pragma once

// The one idiom at every COM method of Tessaly's objects: the body runs inside a catch-all, and
// any exception becomes a failure HRESULT with an error object (IErrorInfo) carrying its
// description, its source and the interface, which a VB or VBScript client sees as Err.
// No exception crosses the boundary.

#include <exception>
#include <new>
#include <string>

#include "com/win.h"
#include "host/error.h"

namespace tessaly::com {

// An error with a chosen HRESULT (the default for HostError is E_FAIL).
class ComError : public host::HostError {
 public:
  ComError(HRESULT code, const std::string& description)
      : host::HostError(description), code_(code) {}
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

// Sets the thread's error object and returns code.
HRESULT ReportError(HRESULT code, const std::string& description, const wchar_t* source,
                    REFIID iid) noexcept;

// Turns the exception being handled into an HRESULT with its error object.
HRESULT ReportCurrentException(const wchar_t* source, REFIID iid) noexcept;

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
    throw ComError(E_POINTER, "Invalid procedure call or argument");
  }
  return *pointer;
}

}  // namespace tessaly::com
