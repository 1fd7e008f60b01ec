#pragma once

// What the end-to-end tests of Tessaly.dll share: the DLL's path, its entry points, child
// processes (regsvr32, cscript) and snapshots of the registry.

#include <map>
#include <string>

#include "com/com.h"

namespace tessaly::addin::win32::testing {

// The path of the Tessaly.dll under test, as Windows sees it.
std::wstring DllPath();

// The DLL loaded into this process (the same module COM loads for its classes), with its four
// entry points.
class LoadedServer {
 public:
  LoadedServer();
  LoadedServer(const LoadedServer&) = delete;
  LoadedServer& operator=(const LoadedServer&) = delete;
  ~LoadedServer();

  HRESULT Register() const { return register_(); }
  HRESULT Unregister() const { return unregister_(); }
  HRESULT Install(BOOL install, const wchar_t* commandLine) const {
    return install_(install, commandLine);
  }
  HRESULT CanUnloadNow() const { return canUnloadNow_(); }
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    return getClassObject_(clsid, iid, object);
  }

 private:
  HMODULE module_;
  HRESULT(STDAPICALLTYPE* register_)();
  HRESULT(STDAPICALLTYPE* unregister_)();
  HRESULT(STDAPICALLTYPE* install_)(BOOL, const wchar_t*);
  HRESULT(STDAPICALLTYPE* canUnloadNow_)();
  HRESULT(STDAPICALLTYPE* getClassObject_)(REFCLSID, REFIID, void**);
};

struct ProcessResult {
  DWORD exitCode = 0;
  std::string output;  // standard output and error, as the program wrote them
};

// Runs a program of the Windows installation (regsvr32, cscript) and waits for it.
ProcessResult RunProcess(const std::wstring& commandLine);

// Every key and value below a registry key, as "path" and "path\name=type:data" lines; a
// symbolic link is one "path" entry, not followed.
std::map<std::wstring, std::wstring> Snapshot(HKEY root, const std::wstring& path);

// Whether a key exists.
bool KeyExists(HKEY root, const std::wstring& path);
// A string value, or "<missing>".
std::wstring StringValue(HKEY root, const std::wstring& path, const wchar_t* name);
// A DWORD value, or 0xFFFFFFFF when missing.
DWORD DwordValue(HKEY root, const std::wstring& path, const wchar_t* name);

// The CLSID a ProgID resolves to through the registry, or GUID_NULL.
CLSID ClsidOfProgId(const wchar_t* progId);

}  // namespace tessaly::addin::win32::testing
