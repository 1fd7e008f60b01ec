#include "com/com_boundary.h"

#include <exception>
#include <new>

#include "com/com.h"

namespace tessaly::com {

Failure CurrentFailure() noexcept {
  try {
    try {
      throw;
    } catch (const ComError& error) {
      return {error.HResult(), error.Description()};
    } catch (const base::Error& error) {
      return {HResultOf(error.Code()), error.Description()};
    } catch (const std::bad_alloc&) {
      return {E_OUTOFMEMORY, std::string(base::DescriptionOf(base::ErrorCode::kOutOfMemory))};
    } catch (const std::exception& error) {
      return {E_FAIL, error.what()};
    } catch (...) {
      return {HResultOf(base::ErrorCode::kUnexpected),
              std::string(base::DescriptionOf(base::ErrorCode::kUnexpected))};
    }
  } catch (...) {
    // Out of memory for the description: the code alone must do.
    return {E_OUTOFMEMORY, {}};
  }
}

HRESULT ReportError(HRESULT code, const std::string& description, const wchar_t* source,
                    REFIID iid) noexcept {
  try {
    ComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
      const Bstr text{std::string_view(description)};
      create->SetDescription(text.Get());
      create->SetSource(const_cast<LPOLESTR>(source));
      create->SetGUID(iid);
      ComPtr<IErrorInfo> info;
      if (SUCCEEDED(create.As(&info))) {
        SetErrorInfo(0, info.Get());
      }
    }
  } catch (...) {
    // Out of memory for the description: the HRESULT alone must do.
  }
  return code;
}

HRESULT ReportCurrentException(const wchar_t* source, REFIID iid) noexcept {
  const Failure failure = CurrentFailure();
  return ReportError(failure.code, failure.description, source, iid);
}

HRESULT ReportCurrentExceptionInfo(EXCEPINFO* info, const wchar_t* source) noexcept {
  const Failure failure = CurrentFailure();
  if (info != nullptr) {
    *info = EXCEPINFO{};
    info->scode = failure.code;
    info->bstrSource = SysAllocString(source);
    try {
      info->bstrDescription = Bstr(std::string_view(failure.description)).Release();
    } catch (...) {
      // No room for the description: the SCODE says what failed.
    }
  }
  return DISP_E_EXCEPTION;
}

HRESULT ErrorInfoToExcepInfo(HRESULT code, EXCEPINFO* info) noexcept {
  if (SUCCEEDED(code) || code == DISP_E_EXCEPTION || info == nullptr) {
    return code;
  }
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, &error) != S_OK || !error) {
    return code;
  }
  *info = EXCEPINFO{};
  error->GetSource(&info->bstrSource);
  error->GetDescription(&info->bstrDescription);
  error->GetHelpFile(&info->bstrHelpFile);
  error->GetHelpContext(&info->dwHelpContext);
  info->scode = code;
  return DISP_E_EXCEPTION;
}

}  // namespace tessaly::com
