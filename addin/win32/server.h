#pragma once

// The one description of the COM server: its classes with their GUIDs, ProgIDs, default
// interfaces and object status, its type library, and the add-in's record with the IDE. The four
// entry points (exports.cpp) all work from it.

#include <optional>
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

// A DLL's bitness: the hosts that load it and the type library's system kind follow from it.
enum class Bitness { x86, x64 };
constexpr Bitness kModuleBitness = sizeof(void*) == 8 ? Bitness::x64 : Bitness::x86;

// Where one host (the VB6 IDE, the VBA editor of one bitness) lists its add-ins, below
// HKEY_CURRENT_USER, and the load behaviour in that host's terms.
struct AddInHost {
  Bitness bitness;
  const wchar_t* addInsKey;
  DWORD loadBehavior;
  // VB6's CommandLineSafe; the VBA editor has no command-line mode and reads none.
  std::optional<DWORD> commandLineSafe;
};

// The add-in's entry with each host.
struct AddInRecord {
  const wchar_t* progId;
  const wchar_t* friendlyName;
  const wchar_t* description;
  std::span<const AddInHost> hosts;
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
// threaded) and ProgIDs under HKEY_CLASSES_ROOT, and the add-in with the hosts of this bitness
// (32-bit: VB6 and the 32-bit VBA editor; 64-bit: the 64-bit VBA editor). On a failure,
// what was written is removed again.
HRESULT RegisterServer() noexcept;
// Removes exactly what RegisterServer writes; what is missing already is no error.
HRESULT UnregisterServer() noexcept;

// The same registration for the current user only: the type library, the classes and ProgIDs
// under HKEY_CURRENT_USER\Software\Classes, and the add-in with the hosts; nothing machine-wide.
HRESULT RegisterServerForUser() noexcept;
// Removes exactly what RegisterServerForUser writes.
HRESULT UnregisterServerForUser() noexcept;

// DllInstall: "user" (in any letter case) registers or unregisters for the current user; no
// command line (or an empty one) machine-wide; any other is E_INVALIDARG.
HRESULT Install(bool install, const wchar_t* commandLine) noexcept;

}  // namespace tessaly::addin::win32
