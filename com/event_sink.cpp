#include "com/event_sink.h"

#include "base/error.h"
#include "com/com_boundary.h"
#include "com/com_object.h"
#include "com/errors.h"
#include "com/module_counts.h"

namespace tessaly::com {

class EventConnection::Sink : public ComObject<IDispatch> {
 public:
  Sink(REFIID events, Handler handler) : events_(events), handler_(std::move(handler)) {}

  void Detach() { handler_ = nullptr; }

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
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR*, UINT, LCID, DISPID*) override {
    return IsEqualIID(iid, IID_NULL) ? DISP_E_UNKNOWNNAME : DISP_E_UNKNOWNINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO* info, UINT*) override {
    if (!IsEqualIID(iid, IID_NULL)) {
      return DISP_E_UNKNOWNINTERFACE;
    }
    if (const HRESULT checked = CheckArguments(params); FAILED(checked)) {
      return checked;
    }
    if (!handler_) {
      return S_OK;
    }
    DISPPARAMS none{};
    try {
      // Keep the handler alive even if it ends this connection while it runs.
      const Handler handler = handler_;
      handler(id, params != nullptr ? *params : none);
      return S_OK;
    } catch (...) {
      return ReportCurrentExceptionInfo(info, L"Tessaly");
    }
  }

 private:
  void* Interface(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
      return static_cast<IDispatch*>(this);
    }
    return nullptr;
  }

  IID events_;
  Handler handler_;
  ModuleObject counted_;  // the IDE holds the sink: the module must stay loaded meanwhile
};

EventConnection::EventConnection(IUnknown* source, REFIID events, Handler handler) {
  ComPtr<IConnectionPointContainer> container;
  if (source == nullptr || FAILED(source->QueryInterface(IID_PPV_ARGS(&container))) ||
      FAILED(container->FindConnectionPoint(events, &point_))) {
    throw base::Error(base::ErrorCode::kTypeMismatch);
  }
  sink_ = new Sink(events, std::move(handler));
  ThrowIfFailed(point_->Advise(sink_.Get(), &cookie_));
}

EventConnection::~EventConnection() {
  sink_->Detach();
  point_->Unadvise(cookie_);
}

}  // namespace tessaly::com
