#pragma once

// The building blocks of the stand-in IDE's automation objects: an IDispatch that answers by
// name from a table of members, connection points for outgoing dispinterfaces, and an
// IEnumVARIANT for For Each. A member that throws base::Error answers the call with
// DISP_E_EXCEPTION and the description in EXCEPINFO, as the IDE's objects do.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/arguments.h"
#include "com/com.h"
#include "com/com_object.h"
#include "com/native_object.h"
#include "host/ide.h"

namespace tessaly::standin {

using com::ComPtr;
using com::Variant;

// The family under which the stand-in's objects answer com::INativeObject with the in-memory
// object behind them: their own, so that the add-in's IDE adapter (which unwraps only the add-in
// server's family) meets them through automation like the IDE's.
// {3B7A1C64-52E9-4D08-B1F3-9C2E6A48D570}
inline constexpr IID kStandInObjects = {
    0x3B7A1C64, 0x52E9, 0x4D08, {0xB1, 0xF3, 0x9C, 0x2E, 0x6A, 0x48, 0xD5, 0x70}};

// One call of a member: its arguments in natural order and its result.
class Call {
 public:
  Call(WORD flags, DISPPARAMS& params, VARIANT* result)
      : flags_(flags), params_(params), result_(result) {}

  bool IsPut() const { return (flags_ & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
  // Argument index as a value (by-reference arguments dereferenced); "Argument not optional" when
  // it is missing.
  com::Variant Arg(UINT index) const { return com::ArgumentValue(params_, index); }
  bool Has(UINT index) const { return com::HasArgument(params_, index); }
  // The value assigned by a property put.
  com::Variant PutValue() const { return com::PutValue(params_); }
  // Writes through a by-reference argument (see com::WriteByReference).
  void SetRef(UINT index, const com::Variant& value) {
    com::WriteByReference(com::ArgumentAt(params_, index), value);
  }

  void Return(com::Variant value);

 private:
  WORD flags_;
  DISPPARAMS& params_;
  VARIANT* result_;
};

struct Member {
  std::wstring name;
  std::function<void(Call&)> run;
};

class ConnectionPoint;

// An automation object of the stand-in: the members by name (DISPIDs in table order from 1; a
// member named "_NewEnum" gets DISPID_NEWENUM), the in-memory object behind it, and the outgoing
// interfaces it fires.
class AutomationObject : public com::ComObject<IDispatch, com::INativeObject<host::Object>,
                                               IConnectionPointContainer> {
 public:
  AutomationObject(std::shared_ptr<host::Object> model, std::vector<Member> members,
                   const std::vector<IID>& eventInterfaces = {});
  ~AutomationObject() override;

  // Keeps attachment (e.g. the subscriptions an event source forwards) until this object goes.
  void KeepWhileAlive(std::shared_ptr<void> attachment) {
    attachments_.push_back(std::move(attachment));
  }

  // QueryInterface for iid hands out this object's IDispatch too, as for the dual interface of
  // the host's type library that the object stands in for.
  void AnswerAs(const IID& iid) { interfaces_.push_back(iid); }

  // Calls DISPID id of every sink advised on the interface, arguments in natural order.
  void Fire(REFIID events, DISPID id, std::vector<VARIANT> args);

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT* argError) override;
  // INativeObject (kStandInObjects)
  HRESULT STDMETHODCALLTYPE GetNative(std::shared_ptr<host::Object>* model) override;
  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  void* Interface(REFIID iid) override;

  std::shared_ptr<host::Object> model_;
  std::vector<Member> members_;
  std::vector<com::ComPtr<ConnectionPoint>> points_;
  std::vector<IID> interfaces_;
  std::vector<std::shared_ptr<void>> attachments_;
};

// Makes an object with one reference, owned by the ComPtr.
com::ComPtr<IDispatch> MakeObject(std::shared_ptr<host::Object> model, std::vector<Member> members,
                                  const std::vector<IID>& eventInterfaces = {});
com::ComPtr<AutomationObject> MakeEventSource(std::shared_ptr<host::Object> model,
                                              std::vector<Member> members,
                                              const std::vector<IID>& eventInterfaces);

// An IEnumVARIANT over a snapshot of items.
com::ComPtr<IEnumVARIANT> MakeEnumerator(std::vector<com::ComPtr<IDispatch>> items);

// The in-memory object behind one of the stand-in's COM objects, or nullptr for another object.
std::shared_ptr<host::Object> ModelOf(IUnknown* object);

}  // namespace tessaly::standin
