#pragma once

// The type libraries embedded in Tessaly.dll and the IDispatch that the COM objects serve from
// them: GetIDsOfNames and Invoke are the type information's own (ITypeInfo::Invoke calls the
// object's vtable).

#include <string>

#include "com/com.h"

namespace tessaly::addin::win32 {

using com::ComPtr;

// The resource numbers of the two type libraries: Tessaly (registered) and the IDE's add-in
// connection interface (only loaded, never registered).
inline constexpr int kTessalyTypeLib = 1;
inline constexpr int kExtensibilityTypeLib = 2;

// The full path of this DLL.
std::wstring ModulePath();

// The type library of that resource number in this DLL, loaded without registering it.
com::ComPtr<ITypeLib> LoadEmbeddedTypeLib(int resource);
// The type information of one interface of that type library.
com::ComPtr<ITypeInfo> LoadTypeInfo(int resource, REFIID iid);

// IDispatch from the type information of one dual interface. An error of the method called
// reaches the caller in EXCEPINFO, with the description of the error object the method set.
class TypeInfoDispatch {
 public:
  explicit TypeInfoDispatch(com::ComPtr<ITypeInfo> info) : info_(std::move(info)) {}

  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) const;
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
  HRESULT Invoke(void* instance, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argError) const;

 private:
  com::ComPtr<ITypeInfo> info_;
};

}  // namespace tessaly::addin::win32
