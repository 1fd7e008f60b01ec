// The four entry points of the in-process server, exported undecorated (tessaly.def). The DLL
// has no DllMain of its own: loading and unloading run none of Tessaly's code.

#include "addin/win32/class_factory.h"
#include "addin/win32/server.h"
#include "com/module_counts.h"

extern "C" {

STDAPI DllRegisterServer() {
  return tessaly::addin::win32::RegisterServer();
}

STDAPI DllUnregisterServer() {
  return tessaly::addin::win32::UnregisterServer();
}

// regsvr32 /n /i:user (or /u /n /i:user) registers (or unregisters) for the current user only;
// without a command line, DllInstall registers machine-wide as DllRegisterServer does.
STDAPI DllInstall(BOOL install, PCWSTR commandLine) {
  return tessaly::addin::win32::Install(install != FALSE, commandLine);
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return tessaly::addin::win32::GetClassObject(clsid, iid, object);
}

STDAPI DllCanUnloadNow() {
  return tessaly::com::ModuleCanUnload() ? S_OK : S_FALSE;
}

}  // extern "C"
