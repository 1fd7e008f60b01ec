#include "com/com_boundary.h"

#include "com/com.h"

namespace tessaly::com {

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
  try {
    throw;
  } catch (const ComError& error) {
    return ReportError(error.Code(), error.Description(), source, iid);
  } catch (const host::HostError& error) {
    return ReportError(E_FAIL, error.Description(), source, iid);
  } catch (const std::bad_alloc&) {
    return ReportError(E_OUTOFMEMORY, "Out of memory", source, iid);
  } catch (const std::exception& error) {
    return ReportError(E_FAIL, error.what(), source, iid);
  } catch (...) {
    return ReportError(E_UNEXPECTED, "Unexpected error", source, iid);
  }
}

}  // namespace tessaly::com
