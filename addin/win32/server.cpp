#include "addin/win32/server.h"

#include <initguid.h>  // defines the GUIDs declared in the generated header, here once

#include <stdexcept>

#include "addin/names.h"
#include "addin/win32/connect_object.h"
#include "addin/win32/document_object.h"
#include "addin/win32/registry_keys.h"
#include "addin/win32/tessaly_h.h"
#include "com/errors.h"
#include "com/type_library.h"
#include "com/unicode.h"

namespace tessaly::addin::win32 {

namespace {

// OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
// OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE
constexpr DWORD kDocumentMiscStatus = 0x20191;
static_assert(kDocumentMiscStatus ==
              (OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
               OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE));

// The type library is built for this DLL's pointer size.
constexpr SYSKIND kSysKind = kModuleBitness == Bitness::x64 ? SYS_WIN64 : SYS_WIN32;

const ServerClass kClasses[] = {
    {CLSID_Connect, kAddInProgIdWide, kAddInProgIdWide, IID__Connect, 0, &CreateConnectObject},
    {CLSID_udUI, kDocumentProgIdWide, kDocumentProgIdWide, IID__udUI, kDocumentMiscStatus,
     &CreateDocumentObject},
};

// VB6's LoadBehavior 1 and the VBA editor's 3 (bit 0 connected, bit 1 at startup) both mean
// "connected at startup". VB6 is 32-bit only; each VBA editor loads only its own bitness.
const AddInHost kHosts[] = {
    {Bitness::x64, L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins64", 3, std::nullopt},
    {Bitness::x86, L"Software\\Microsoft\\Visual Basic\\6.0\\Addins", 1, 1},
    {Bitness::x86, L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins", 3, std::nullopt},
};

const ServerDescription kServer{
    LIBID_Tessaly, 1, 0, kClasses, {kAddInProgIdWide, kDisplayNameWide, kDisplayNameWide, kHosts},
};

HRESULT RegisterTypeLibrary(const std::wstring& modulePath) {
  com::ComPtr<ITypeLib> library;
  HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, &library);
  if (SUCCEEDED(hr)) {
    hr = RegisterTypeLib(library.Get(), const_cast<OLECHAR*>(modulePath.c_str()), nullptr);
  }
  return hr;
}

HRESULT UnregisterTypeLibrary() {
  // Not registered (any more) is what unregistering wants; systems differ in what
  // UnRegisterTypeLib then returns, so ask first.
  BSTR path = nullptr;
  const HRESULT registered = QueryPathOfRegTypeLib(kServer.typeLibrary, kServer.typeLibraryMajor,
                                                   kServer.typeLibraryMinor, LOCALE_NEUTRAL, &path);
  SysFreeString(path);
  if (FAILED(registered)) {
    return S_OK;
  }
  return UnRegisterTypeLib(kServer.typeLibrary, kServer.typeLibraryMajor, kServer.typeLibraryMinor,
                           LOCALE_NEUTRAL, kSysKind);
}

}  // namespace

const ServerDescription& Server() {
  return kServer;
}

const ServerClass* FindClass(REFCLSID clsid) {
  for (const ServerClass& server : kServer.classes) {
    if (IsEqualCLSID(server.clsid, clsid)) {
      return &server;
    }
  }
  return nullptr;
}

namespace {

// Machine-wide, RegisterTypeLib registers the type library; these are the rest.
std::vector<RegistryKey> MachineKeys(const ModulePlace& module) {
  std::vector<RegistryKey> keys = ClassKeys(module);
  std::vector<RegistryKey> addIn = AddInKeys(kModuleBitness);
  keys.insert(keys.end(), std::make_move_iterator(addIn.begin()),
              std::make_move_iterator(addIn.end()));
  return keys;
}

std::vector<RegistryKey> UserKeys() {
  const ModulePlace module = ThisModulePlace();
  com::ComPtr<ITypeLib> library;
  com::ThrowIfFailed(LoadTypeLibEx(module.path.c_str(), REGKIND_NONE, &library));
  return UserRegistrationKeys(*library.Get(), module);
}

constexpr wchar_t kUserClasses[] = L"Software\\Classes";

// HKEY_CURRENT_USER\Software\Classes, which a new user's hive may lack.
com::UniqueHkey UserClasses() {
  com::UniqueHkey classes;
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kUserClasses, 0, nullptr, 0,
                                         KEY_READ | KEY_WRITE, nullptr, classes.Out(), nullptr);
  if (status != ERROR_SUCCESS) {
    throw RegistryError(status);
  }
  return classes;
}

HRESULT CodeOf(const std::exception& error) {
  if (const auto* registry = dynamic_cast<const RegistryError*>(&error)) {
    return registry->HResult();
  }
  if (const auto* com = dynamic_cast<const com::ComError*>(&error)) {
    return com->HResult();
  }
  return SELFREG_E_CLASS;
}

}  // namespace

HRESULT RegisterServer() noexcept {
  HRESULT result = S_OK;
  try {
    const ModulePlace module = ThisModulePlace();
    result = RegisterTypeLibrary(module.path);
    if (SUCCEEDED(result)) {
      WriteKeys(MachineKeys(module), HKEY_CLASSES_ROOT);
      return S_OK;
    }
    result = SELFREG_E_TYPELIB;
  } catch (const std::exception& error) {
    result = CodeOf(error);
  } catch (...) {
    result = SELFREG_E_CLASS;
  }
  UnregisterServer();
  return result;
}

HRESULT UnregisterServer() noexcept {
  HRESULT result = S_OK;
  try {
    RemoveKeys(MachineKeys(ThisModulePlace()), HKEY_CLASSES_ROOT);
  } catch (const std::exception& error) {
    result = CodeOf(error);
  } catch (...) {
    result = SELFREG_E_CLASS;
  }
  const HRESULT typeLib = UnregisterTypeLibrary();
  return FAILED(typeLib) ? typeLib : result;
}

HRESULT RegisterServerForUser() noexcept {
  try {
    WriteKeys(UserKeys(), UserClasses().Get());
    return S_OK;
  } catch (const std::exception& error) {
    UnregisterServerForUser();
    return CodeOf(error);
  } catch (...) {
    UnregisterServerForUser();
    return SELFREG_E_CLASS;
  }
}

HRESULT Install(bool install, const wchar_t* commandLine) noexcept {
  if (commandLine == nullptr || *commandLine == L'\0') {
    return install ? RegisterServer() : UnregisterServer();
  }
  if (CompareStringOrdinal(commandLine, -1, L"user", -1, TRUE) == CSTR_EQUAL) {
    return install ? RegisterServerForUser() : UnregisterServerForUser();
  }
  return E_INVALIDARG;
}

HRESULT UnregisterServerForUser() noexcept {
  try {
    RemoveKeys(UserKeys(), UserClasses().Get());
    // A new user's hive (Wine's) may have had no classes before registering made them.
    RemoveKeys({{Hive::CurrentUser, kUserClasses, Removal::Shared, {}}}, HKEY_CURRENT_USER);
    return S_OK;
  } catch (const std::exception& error) {
    return CodeOf(error);
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

}  // namespace tessaly::addin::win32
