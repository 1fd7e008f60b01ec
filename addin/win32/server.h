#pragma once

// The one description of the COM server: its classes with their GUIDs, ProgIDs, default
// interfaces and object status, its type library, and the add-in's record with the IDE. The four
// entry points (exports.cpp) all work from it.

#include <span>
#include <string>

#include "com/com.h"

namespace tessaly::addin::win32 {

struct ServerClass {
  const CLSID& clsid;
  const wchar_t* progId;
  const wchar_t* description;
  const IID& defaultInterface;
  // The OLEMISC flags registered under MiscStatus\1; 0 registers none.
  DWORD miscStatus;
  // Makes a new object and asks it for iid.
  HRESULT (*create)(REFIID iid, void** object);
};

// The add-in's entry with the IDE, below the IDE's registry root in HKEY_CURRENT_USER.
struct AddInRecord {
  const wchar_t* ideRoot;
  const wchar_t* progId;
  const wchar_t* friendlyName;
  const wchar_t* description;
  DWORD loadBehavior;
  DWORD commandLineSafe;
};

struct ServerDescription {
  const GUID& typeLibrary;
  WORD typeLibraryMajor;
  WORD typeLibraryMinor;
  std::span<const ServerClass> classes;
  AddInRecord addIn;
};

const ServerDescription& Server();

// The class of that CLSID, or nullptr.
const ServerClass* FindClass(REFCLSID clsid);

// Registers the type library, the classes (this DLL as their in-process server, apartment
// threaded) and ProgIDs under HKEY_CLASSES_ROOT, and the add-in with the IDE. On a failure,
// what was written is removed again.
HRESULT RegisterServer() noexcept;
// Removes exactly what RegisterServer writes; what is missing already is no error.
HRESULT UnregisterServer() noexcept;

}  // namespace tessaly::addin::win32
