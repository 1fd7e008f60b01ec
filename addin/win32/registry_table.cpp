// tessaly-registry-table: prints the rows of an installer's Registry table (the MSI database's
// text form, tab-separated) that register the Tessaly.dll of this program's bitness for the
// current user: the same keys and values, from the same code, that DllInstall(TRUE, "user")
// writes. Used by scripts/package-windows.sh.
//
//   tessaly-registry-table DLL COMPONENT PATH DIRECTORY
//
// DLL is the built DLL (its type library is read from it); COMPONENT the package's component
// that installs it; PATH and DIRECTORY the DLL's installed path and folder as the installer's
// formatted text ("[#FileId]", "[INSTALLDIR]x86"), written as they are.

#include <cstdio>
#include <string>

#include "addin/win32/registry_keys.h"
#include "com/com.h"
#include "com/unicode.h"

namespace tessaly::addin::win32 {
namespace {

// Text that the installer formats, with its brackets escaped; a leading # would make a number.
std::wstring Literal(const std::wstring& text) {
  std::wstring escaped;
  for (const wchar_t c : text) {
    if (c == L'[') {
      escaped += L"[\\[]";
    } else if (c == L']') {
      escaped += L"[\\]]";
    } else {
      escaped += c;
    }
  }
  return !escaped.empty() && escaped[0] == L'#' ? L"#" + escaped : escaped;
}

// The installed place's formatted text stands where the registration names the DLL's own.
std::wstring ValueText(const RegistryValue& value, const ModulePlace& built,
                       const ModulePlace& installed) {
  if (const auto* number = std::get_if<DWORD>(&value.data)) {
    return L"#" + std::to_wstring(*number);
  }
  const auto& text = std::get<std::wstring>(value.data);
  if (text == built.path) {
    return installed.path;
  }
  if (text == built.directory) {
    return installed.directory;
  }
  return Literal(text);
}

int Print(const std::wstring& dll, const std::wstring& component, const ModulePlace& installed) {
  com::ComPtr<ITypeLib> library;
  if (FAILED(LoadTypeLibEx(dll.c_str(), REGKIND_NONE, &library))) {
    std::fprintf(stderr, "the type library of %s does not load\n", com::Narrow(dll).c_str());
    return 1;
  }
  // Placeholders that no registration text holds: replaced by the installed place.
  const ModulePlace built{L"<module path>", L"<module directory>"};
  const std::vector<RegistryKey> keys = UserRegistrationKeys(*library.Get(), built);
  int row = 0;
  const auto print = [&](const std::wstring& key, const std::wstring& name,
                         const std::wstring& value) {
    std::printf("%s_%03d\t1\t%s\t%s\t%s\t%s\n", com::Narrow(component).c_str(), ++row,
                com::Narrow(Literal(key)).c_str(), com::Narrow(name).c_str(),
                com::Narrow(value).c_str(), com::Narrow(component).c_str());
  };
  for (const RegistryKey& key : keys) {
    // The 64-bit type library's interfaces in the 32-bit view: the package's x86 component
    // enters the same keys there already (Windows Installer writes a 32-bit component's keys in
    // that view), and Wine's installer, which has one view of the user's classes, then leaves the
    // 32-bit type library's key behind on uninstall.
    if (key.path.starts_with(L"Wow6432Node\\")) {
      continue;
    }
    const std::wstring path =
        key.hive == Hive::Classes ? L"Software\\Classes\\" + key.path : key.path;
    // A key of the server's own without values is made on install and removed with everything
    // below it on uninstall ("*"); a shared one without values is made as a parent of the keys
    // below it. Values are removed on uninstall, and with them the keys they leave empty.
    if (key.values.empty() && key.removal == Removal::Owned) {
      print(path, L"*", L"");
    }
    for (const RegistryValue& value : key.values) {
      print(path, Literal(value.name), ValueText(value, built, installed));
    }
  }
  return 0;
}

}  // namespace
}  // namespace tessaly::addin::win32

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tessaly-registry-table DLL COMPONENT PATH DIRECTORY\n");
    return 2;
  }
  const tessaly::com::ComApartment apartment;
  return tessaly::addin::win32::Print(argv[1], argv[2], {argv[3], argv[4]});
}
