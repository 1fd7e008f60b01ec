#include "host/win32/event_sink.h"

#include <exception>

#include "host/error.h"
#include "host/win32/errors.h"
#include "host/win32/module_counts.h"

namespace tessaly::host::win32 {

class EventConnection::Sink : public IDispatch {
 public:
  Sink(REFIID events, Handler handler) : events_(events), handler_(std::move(handler)) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  virtual ~Sink() = default;

  void Detach() { handler_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) {
      *info = nullptr;
    }
    return DISP_E_BADINDEX;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO* info, UINT*) override {
    if (!handler_) {
      return S_OK;
    }
    DISPPARAMS none{};
    try {
      // Keep the handler alive even if it ends this connection while it runs.
      const Handler handler = handler_;
      handler(id, params != nullptr ? *params : none);
      return S_OK;
    } catch (const std::exception& error) {
      if (info != nullptr) {
        *info = EXCEPINFO{};
        info->bstrDescription = SysAllocString(Bstr(std::string_view(error.what())).Get());
        info->bstrSource = SysAllocString(L"Tessaly");
        info->scode = E_FAIL;
      }
      return DISP_E_EXCEPTION;
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  IID events_;
  Handler handler_;
  ULONG references_ = 0;
  ModuleObject counted_;  // the IDE holds the sink: the module must stay loaded meanwhile
};

EventConnection::EventConnection(IUnknown* source, REFIID events, Handler handler) {
  ComPtr<IConnectionPointContainer> container;
  if (source == nullptr || FAILED(source->QueryInterface(IID_PPV_ARGS(&container))) ||
      FAILED(container->FindConnectionPoint(events, &point_))) {
    throw HostError("Type mismatch");
  }
  sink_ = new Sink(events, std::move(handler));
  ThrowIfFailed(point_->Advise(sink_.Get(), &cookie_));
}

EventConnection::~EventConnection() {
  sink_->Detach();
  point_->Unadvise(cookie_);
}

VARIANT& ArgumentAt(DISPPARAMS& params, UINT index) {
  if (index >= params.cArgs) {
    throw HostError("Argument not optional");
  }
  return params.rgvarg[params.cArgs - 1 - index];
}

}  // namespace tessaly::host::win32
