#include "tools/standin/automation.h"

#include <exception>
#include <map>
#include <new>
#include <utility>

#include "base/error.h"
#include "com/com_boundary.h"
#include "com/errors.h"

namespace tessaly::standin {

using com::ComObject;

// ---- Call ------------------------------------------------------------------------------------

void Call::Return(com::Variant value) {
  if (result_ != nullptr) {
    VariantClear(result_);
    *result_ = value.Detach();
  }
}

// ---- ConnectionPoint -------------------------------------------------------------------------

class ConnectionPoint : public com::ComObject<IConnectionPoint> {
 public:
  ConnectionPoint(IConnectionPointContainer* container, REFIID events)
      : container_(container), events_(events) {}

  const IID& Events() const { return events_; }
  void Detach() { container_ = nullptr; }

  void Fire(DISPID id, std::vector<VARIANT>& reversed) {
    // A snapshot: a sink may end its connection while it is called.
    std::vector<com::ComPtr<IDispatch>> sinks;
    for (const auto& [cookie, sink] : sinks_) {
      sinks.push_back(sink);
    }
    for (const auto& sink : sinks) {
      DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                        static_cast<UINT>(reversed.size()), 0};
      com::Variant result;
      EXCEPINFO info{};
      const HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                      result.Out(), &info, nullptr);
      if (FAILED(hr)) {
        com::ThrowInvokeError(hr, info);
      }
    }
  }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (iid == nullptr) {
      return E_POINTER;
    }
    *iid = events_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** c) override {
    if (c == nullptr) {
      return E_POINTER;
    }
    *c = container_;
    if (container_ == nullptr) {
      return E_UNEXPECTED;
    }
    container_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (sink == nullptr || cookie == nullptr) {
      return E_POINTER;
    }
    com::ComPtr<IDispatch> dispatch;
    if (FAILED(sink->QueryInterface(events_, reinterpret_cast<void**>(dispatch.GetAddressOf()))) &&
        FAILED(sink->QueryInterface(IID_PPV_ARGS(&dispatch)))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    try {
      sinks_.emplace(nextCookie_, std::move(dispatch));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    *cookie = nextCookie_++;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    return sinks_.erase(cookie) == 1 ? S_OK : CONNECT_E_NOCONNECTION;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
    if (connections != nullptr) {
      *connections = nullptr;
    }
    return E_NOTIMPL;
  }

 private:
  void* Interface(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      return static_cast<IConnectionPoint*>(this);
    }
    return nullptr;
  }

  IConnectionPointContainer* container_;  // not owned: the container owns this point
  IID events_;
  std::map<DWORD, com::ComPtr<IDispatch>> sinks_;
  DWORD nextCookie_ = 1;
};

// ---- AutomationObject ------------------------------------------------------------------------

AutomationObject::AutomationObject(std::shared_ptr<host::Object> model, std::vector<Member> members,
                                   const std::vector<IID>& eventInterfaces)
    : model_(std::move(model)), members_(std::move(members)) {
  for (const IID& events : eventInterfaces) {
    points_.emplace_back(new ConnectionPoint(this, events));
  }
}

AutomationObject::~AutomationObject() {
  attachments_.clear();
  for (const auto& point : points_) {
    point->Detach();
  }
}

void AutomationObject::Fire(REFIID events, DISPID id, std::vector<VARIANT> args) {
  std::reverse(args.begin(), args.end());
  // Keep this object alive while its sinks run.
  const com::ComPtr<IDispatch> self(static_cast<IDispatch*>(this));
  for (const auto& point : points_) {
    if (point->Events() == events) {
      point->Fire(id, args);
    }
  }
}

void* AutomationObject::Interface(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    return static_cast<IDispatch*>(this);
  }
  if (iid == com::NativeObjectIid(kStandInObjects)) {
    return static_cast<com::INativeObject<host::Object>*>(this);
  }
  if (iid == IID_IConnectionPointContainer && !points_.empty()) {
    return static_cast<IConnectionPointContainer*>(this);
  }
  for (const IID& own : interfaces_) {
    if (iid == own) {
      return static_cast<IDispatch*>(this);
    }
  }
  return nullptr;
}

HRESULT AutomationObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = 0;
  return S_OK;
}

HRESULT AutomationObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) {
    *info = nullptr;
  }
  return DISP_E_BADINDEX;
}

HRESULT AutomationObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                        DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) {
    return DISP_E_UNKNOWNINTERFACE;
  }
  if (names == nullptr || ids == nullptr || count == 0) {
    return E_INVALIDARG;
  }
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
  }
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const std::wstring& name = members_[i].name;
    // Names in automation ignore letter case, as in VB.
    if (CompareStringOrdinal(names[0], -1, name.c_str(), static_cast<int>(name.size()), TRUE) ==
        CSTR_EQUAL) {
      ids[0] = name == L"_NewEnum" ? DISPID_NEWENUM : static_cast<DISPID>(i + 1);
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT AutomationObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* info, UINT*) {
  if (!IsEqualIID(iid, IID_NULL)) {
    return DISP_E_UNKNOWNINTERFACE;
  }
  if (const HRESULT checked = com::CheckArguments(params); FAILED(checked)) {
    return checked;
  }
  const Member* member = nullptr;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const DISPID memberId =
        members_[i].name == L"_NewEnum" ? DISPID_NEWENUM : static_cast<DISPID>(i + 1);
    if (memberId == id) {
      member = &members_[i];
    }
  }
  if (member == nullptr) {
    return DISP_E_MEMBERNOTFOUND;
  }
  DISPPARAMS none{};
  if (result != nullptr) {
    VariantInit(result);
  }
  try {
    Call call(flags, params != nullptr ? *params : none, result);
    member->run(call);
    return S_OK;
  } catch (...) {
    return com::ReportCurrentExceptionInfo(info, L"VBIDE");
  }
}

HRESULT AutomationObject::GetNative(std::shared_ptr<host::Object>* model) {
  return com::HandOutNative(model, model_);
}

HRESULT AutomationObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points != nullptr) {
    *points = nullptr;
  }
  return E_NOTIMPL;
}

HRESULT AutomationObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) {
    return E_POINTER;
  }
  *point = nullptr;
  for (const auto& candidate : points_) {
    if (candidate->Events() == iid) {
      *point = candidate.Get();
      candidate->AddRef();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

com::ComPtr<IDispatch> MakeObject(std::shared_ptr<host::Object> model, std::vector<Member> members,
                                  const std::vector<IID>& eventInterfaces) {
  return com::ComPtr<IDispatch>(static_cast<IDispatch*>(
      new AutomationObject(std::move(model), std::move(members), eventInterfaces)));
}

com::ComPtr<AutomationObject> MakeEventSource(std::shared_ptr<host::Object> model,
                                              std::vector<Member> members,
                                              const std::vector<IID>& eventInterfaces) {
  return com::ComPtr<AutomationObject>(
      new AutomationObject(std::move(model), std::move(members), eventInterfaces));
}

// ---- Enumerator ------------------------------------------------------------------------------

namespace {

class Enumerator : public com::ComObject<IEnumVARIANT> {
 public:
  Enumerator(std::vector<com::ComPtr<IDispatch>> items, std::size_t next)
      : items_(std::move(items)), next_(next) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (items == nullptr) {
      return E_POINTER;
    }
    ULONG done = 0;
    for (; done < count && next_ < items_.size(); ++done, ++next_) {
      VariantInit(&items[done]);
      V_VT(&items[done]) = VT_DISPATCH;
      V_DISPATCH(&items[done]) = items_[next_].Get();
      items_[next_]->AddRef();
    }
    if (fetched != nullptr) {
      *fetched = done;
    }
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ += count;
    if (next_ > items_.size()) {
      next_ = items_.size();
      return S_FALSE;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
    if (copy == nullptr) {
      return E_POINTER;
    }
    *copy = new Enumerator(items_, next_);
    (*copy)->AddRef();
    return S_OK;
  }

 private:
  void* Interface(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
      return static_cast<IEnumVARIANT*>(this);
    }
    return nullptr;
  }

  std::vector<com::ComPtr<IDispatch>> items_;
  std::size_t next_;
};

}  // namespace

com::ComPtr<IEnumVARIANT> MakeEnumerator(std::vector<com::ComPtr<IDispatch>> items) {
  return com::ComPtr<IEnumVARIANT>(new Enumerator(std::move(items), 0));
}

std::shared_ptr<host::Object> ModelOf(IUnknown* object) {
  return com::NativeOf<host::Object>(object, kStandInObjects);
}

}  // namespace tessaly::standin
