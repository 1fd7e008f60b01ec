#pragma once

// The server's registration as data: every key and value that registering a DLL of one bitness
// writes, listed once and used three ways: written and removed machine-wide (DllRegisterServer),
// per user (DllInstall "user"), and printed as the installer's registry table.

#include <string>
#include <variant>
#include <vector>

#include "addin/win32/server.h"
#include "com/com.h"

namespace tessaly::addin::win32 {

// Which part of the registry a key is in.
enum class Hive {
  // The classes: HKEY_CLASSES_ROOT machine-wide, HKEY_CURRENT_USER\Software\Classes per user.
  Classes,
  // HKEY_CURRENT_USER, where the hosts read their add-ins.
  CurrentUser,
};

// How unregistering treats a key.
enum class Removal {
  // The key is the server's alone: it goes with everything below it.
  Owned,
  // Others may keep things in it (CLSID, the hosts' Addins keys, a type library's version key
  // that the other bitness shares): it goes when nothing but its listed values and its Attribute
  // subkeys are left in it.
  Shared,
  // Belongs to its Shared parent (a type library version's FLAGS and HELPDIR) and goes with it.
  Attribute,
};

struct RegistryValue {
  std::wstring name;  // empty: the key's default value
  std::variant<std::wstring, DWORD> data;
};

struct RegistryKey {
  Hive hive;
  std::wstring path;
  Removal removal;
  std::vector<RegistryValue> values;
};

// Where the registered DLL is, in the text the registry gets.
struct ModulePlace {
  std::wstring path;
  std::wstring directory;  // without a trailing backslash
};

ModulePlace ThisModulePlace();

// The classes with their ProgIDs, this DLL as their in-process server; parents first.
std::vector<RegistryKey> ClassKeys(const ModulePlace& module);
// The type library and its automation interfaces, as RegisterTypeLib writes them; parents first.
std::vector<RegistryKey> TypeLibraryKeys(ITypeLib& library, const ModulePlace& module);
// The add-in's entries with the hosts that load a DLL of that bitness; parents first.
std::vector<RegistryKey> AddInKeys(Bitness bitness);

// Everything the per-user registration of a DLL of this program's bitness writes: the classes,
// the type library's keys (written machine-wide by RegisterTypeLib instead) and the add-in's.
std::vector<RegistryKey> UserRegistrationKeys(ITypeLib& library, const ModulePlace& module);

// Writes the keys in order, the classes below classesRoot. Throws RegistryError.
void WriteKeys(const std::vector<RegistryKey>& keys, HKEY classesRoot);
// Removes what WriteKeys wrote, in reverse order, as each key's Removal says; what is missing
// already is no error. Throws RegistryError.
void RemoveKeys(const std::vector<RegistryKey>& keys, HKEY classesRoot);

class RegistryError : public std::exception {
 public:
  explicit RegistryError(LSTATUS status) : status_(status) {}
  const char* what() const noexcept override { return "registry"; }
  HRESULT HResult() const { return HRESULT_FROM_WIN32(static_cast<DWORD>(status_)); }

 private:
  LSTATUS status_;
};

}  // namespace tessaly::addin::win32
