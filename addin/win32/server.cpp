#include "addin/win32/server.h"

#include <initguid.h>  // defines the GUIDs declared in the generated header, here once

#include <stdexcept>

#include "addin/win32/connect_object.h"
#include "addin/win32/document_object.h"
#include "addin/win32/tessaly_h.h"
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

const ServerClass kClasses[] = {
    {CLSID_Connect, L"Tessaly.Connect", L"Tessaly.Connect", IID__Connect, 0, &CreateConnectObject},
    {CLSID_udUI, L"Tessaly.udUI", L"Tessaly.udUI", IID__udUI, kDocumentMiscStatus,
     &CreateDocumentObject},
};

const ServerDescription kServer{
    LIBID_Tessaly,
    1,
    0,
    kClasses,
    {L"Software\\Microsoft\\Visual Basic\\6.0", L"Tessaly.Connect", L"Orvik Code Finder",
     L"Orvik Code Finder", 1, 1},
};

std::wstring GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

class RegistryError : public std::runtime_error {
 public:
  explicit RegistryError(LSTATUS status) : std::runtime_error("registry"), status_(status) {}
  HRESULT HResult() const { return HRESULT_FROM_WIN32(static_cast<DWORD>(status_)); }

 private:
  LSTATUS status_;
};

void Check(LSTATUS status) {
  if (status != ERROR_SUCCESS) {
    throw RegistryError(status);
  }
}

com::UniqueHkey CreateKey(HKEY root, const std::wstring& path) {
  com::UniqueHkey key;
  Check(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Out(), nullptr));
  return key;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  Check(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       com::WideBytes(value.size() + 1)));
}

void SetDword(HKEY key, const wchar_t* name, DWORD value) {
  Check(
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
}

// A key with its default value (and nothing else).
void SetKey(HKEY root, const std::wstring& path, const std::wstring& value) {
  const com::UniqueHkey key = CreateKey(root, path);
  SetString(key.Get(), nullptr, value);
}

void DeleteTree(HKEY root, const std::wstring& path) {
  const LSTATUS status = RegDeleteTreeW(root, path.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    throw RegistryError(status);
  }
  // RegDeleteTree empties the key; the key itself goes here (already gone on some systems).
  const LSTATUS deleted = RegDeleteKeyW(root, path.c_str());
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
    throw RegistryError(deleted);
  }
}

void RegisterClass(const ServerClass& server, const std::wstring& modulePath) {
  const std::wstring clsid = L"CLSID\\" + GuidText(server.clsid);
  SetKey(HKEY_CLASSES_ROOT, clsid, server.description);
  {
    const com::UniqueHkey inproc = CreateKey(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32");
    SetString(inproc.Get(), nullptr, modulePath);
    SetString(inproc.Get(), L"ThreadingModel", L"Apartment");
  }
  SetKey(HKEY_CLASSES_ROOT, clsid + L"\\ProgID", server.progId);
  SetKey(HKEY_CLASSES_ROOT, clsid + L"\\TypeLib", GuidText(kServer.typeLibrary));
  SetKey(
      HKEY_CLASSES_ROOT, clsid + L"\\Version",
      std::to_wstring(kServer.typeLibraryMajor) + L"." + std::to_wstring(kServer.typeLibraryMinor));
  CreateKey(HKEY_CLASSES_ROOT, clsid + L"\\Programmable");
  if (server.miscStatus != 0) {
    SetKey(HKEY_CLASSES_ROOT, clsid + L"\\MiscStatus", L"0");
    SetKey(HKEY_CLASSES_ROOT, clsid + L"\\MiscStatus\\1", std::to_wstring(server.miscStatus));
  }
  SetKey(HKEY_CLASSES_ROOT, server.progId, server.description);
  SetKey(HKEY_CLASSES_ROOT, std::wstring(server.progId) + L"\\CLSID", GuidText(server.clsid));
}

void UnregisterClass(const ServerClass& server) {
  DeleteTree(HKEY_CLASSES_ROOT, L"CLSID\\" + GuidText(server.clsid));
  DeleteTree(HKEY_CLASSES_ROOT, server.progId);
}

std::wstring AddInKey() {
  return std::wstring(kServer.addIn.ideRoot) + L"\\Addins\\" + kServer.addIn.progId;
}

// Removes the key when it holds nothing (no values, no subkeys): the parents that registering the
// add-in created on a machine where the IDE had not made them yet.
void DeleteIfEmpty(HKEY root, const std::wstring& path) {
  com::UniqueHkey key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
    return;
  }
  DWORD subkeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
      subkeys == 0 && values == 0) {
    key.Reset();
    RegDeleteKeyW(root, path.c_str());
  }
}

void UnregisterAddIn() {
  DeleteTree(HKEY_CURRENT_USER, AddInKey());
  // "...\Visual Basic\6.0\Addins", then "...\6.0", then "...\Visual Basic".
  std::wstring parent = std::wstring(kServer.addIn.ideRoot) + L"\\Addins";
  for (int level = 0; level < 3; ++level) {
    DeleteIfEmpty(HKEY_CURRENT_USER, parent);
    parent.erase(parent.rfind(L'\\'));
  }
}

void RegisterAddIn() {
  const com::UniqueHkey key = CreateKey(HKEY_CURRENT_USER, AddInKey());
  SetString(key.Get(), L"FriendlyName", kServer.addIn.friendlyName);
  SetString(key.Get(), L"Description", kServer.addIn.description);
  SetDword(key.Get(), L"LoadBehavior", kServer.addIn.loadBehavior);
  SetDword(key.Get(), L"CommandLineSafe", kServer.addIn.commandLineSafe);
}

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
                           LOCALE_NEUTRAL, SYS_WIN32);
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

HRESULT RegisterServer() noexcept {
  HRESULT result = S_OK;
  try {
    const std::wstring modulePath = com::ModulePath();
    result = RegisterTypeLibrary(modulePath);
    if (SUCCEEDED(result)) {
      for (const ServerClass& server : kServer.classes) {
        RegisterClass(server, modulePath);
      }
      RegisterAddIn();
      return S_OK;
    }
    result = SELFREG_E_TYPELIB;
  } catch (const RegistryError& error) {
    result = error.HResult();
  } catch (...) {
    result = SELFREG_E_CLASS;
  }
  UnregisterServer();
  return result;
}

HRESULT UnregisterServer() noexcept {
  HRESULT result = S_OK;
  try {
    UnregisterAddIn();
  } catch (const RegistryError& error) {
    result = error.HResult();
  }
  for (const ServerClass& server : kServer.classes) {
    try {
      UnregisterClass(server);
    } catch (const RegistryError& error) {
      result = error.HResult();
    }
  }
  const HRESULT typeLib = UnregisterTypeLibrary();
  return FAILED(typeLib) ? typeLib : result;
}

}  // namespace tessaly::addin::win32
