#pragma once

// The base of Tessaly's automation objects: one or more dual interfaces whose IDispatch is served
// from the module's type information (com/type_library.h), so that ITypeInfo::GetIDsOfNames and
// ITypeInfo::Invoke map names and calls onto the vtable; IUnknown with QueryInterface for the
// dual interfaces and ISupportErrorInfo; and the module's object count.
//
// IDispatch answers for every dual interface at once: a name or DISPID is looked up in the first
// interface, then in the next. A member that fails with an error object (ComBoundary) reaches an
// IDispatch caller as DISP_E_EXCEPTION with that description in EXCEPINFO. Calls whose riid is not
// IID_NULL, and DISPPARAMS whose counts do not fit their arrays, are refused before anything runs.

#include <array>
#include <span>

#include "com/com.h"
#include "com/com_object.h"
#include "com/module_counts.h"
#include "com/type_library.h"

namespace tessaly::com {

// One dual interface of an object: its IID, its type information and the object's vtable of it.
struct DualInterface {
  IID iid;
  ComPtr<ITypeInfo> info;
  void* instance;
};

// IDispatch over the dual interfaces (the first one's type information is the object's).
HRESULT DualGetTypeInfo(const DualInterface& first, UINT index, ITypeInfo** info) noexcept;
HRESULT DualGetIDsOfNames(std::span<const DualInterface> duals, REFIID iid, LPOLESTR* names,
                          UINT count, DISPID* ids) noexcept;
HRESULT DualInvoke(std::span<const DualInterface> duals, DISPID id, REFIID iid, WORD flags,
                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argError) noexcept;

// The dual interfaces of a DispatchObject, in the order their names are looked up.
template <class... Duals>
struct DualInterfaces {};

template <class DualList, class... Others>
class DispatchObject;

template <class... Duals, class... Others>
class DispatchObject<DualInterfaces<Duals...>, Others...>
    : public ComObject<Duals..., ISupportErrorInfo, Others...> {
 public:
  // Throws ComError when the module's type information lacks one of the interfaces.
  DispatchObject() : duals_{Dual<Duals>()...} {}

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return DualGetTypeInfo(duals_[0], index, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    return DualGetIDsOfNames(duals_, iid, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) override {
    // The object stays alive while a call that may release its last outside reference runs.
    const ComPtr<IUnknown> self(static_cast<IUnknown*>(duals_[0].instance));
    return DualInvoke(duals_, id, iid, flags, params, result, excepInfo, argError);
  }

  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
    for (const DualInterface& dual : duals_) {
      if (IsEqualIID(iid, dual.iid)) {
        return S_OK;
      }
    }
    return S_FALSE;
  }

 protected:
  // Any interface beyond the dual ones and ISupportErrorInfo (static_cast of this), or nullptr.
  virtual void* OtherInterface(REFIID /*iid*/) { return nullptr; }

 private:
  template <class Interface>
  DualInterface Dual() {
    return {__uuidof(Interface), ModuleTypeInfo(__uuidof(Interface)),
            static_cast<Interface*>(this)};
  }

  void* Interface(REFIID iid) final {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      return duals_[0].instance;
    }
    for (const DualInterface& dual : duals_) {
      if (IsEqualIID(iid, dual.iid)) {
        return dual.instance;
      }
    }
    if (IsEqualIID(iid, IID_ISupportErrorInfo)) {
      return static_cast<ISupportErrorInfo*>(this);
    }
    return OtherInterface(iid);
  }

  ModuleObject counted_;
  std::array<DualInterface, sizeof...(Duals)> duals_;
};

}  // namespace tessaly::com
