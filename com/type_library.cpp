#include "com/type_library.h"

#include <mutex>
#include <utility>
#include <vector>

#include "com/errors.h"

// This module, as the linker provides it.
extern "C" IMAGE_DOS_HEADER __ImageBase;  // NOLINT(bugprone-reserved-identifier)

namespace tessaly::com {

namespace {

BOOL CALLBACK AddResourceNumber(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR numbers) {
  if (!IS_INTRESOURCE(name)) {
    return TRUE;
  }
  try {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the list handed through EnumResourceNames
    reinterpret_cast<std::vector<WORD>*>(numbers)->push_back(
        static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
  } catch (...) {
    return FALSE;  // no exception crosses the system's call; the list ends here
  }
}

// The resource numbers of this module's embedded type libraries.
std::vector<WORD> TypeLibraryResources() {
  std::vector<WORD> numbers;
  EnumResourceNamesW(ThisModule(), L"TYPELIB", &AddResourceNumber,
                     reinterpret_cast<LONG_PTR>(&numbers));
  return numbers;
}

// The module's libraries and the type information found in them so far. The one instance lives
// as long as the module: released when the module unloads.
class TypeInfoCache {
 public:
  ComPtr<ITypeInfo> Find(REFIID iid) {
    const std::lock_guard lock(mutex_);
    for (const auto& [known, info] : infos_) {
      if (IsEqualIID(known, iid)) {
        return info;
      }
    }
    LoadLibraries();
    for (const auto& library : libraries_) {
      ComPtr<ITypeInfo> info;
      if (SUCCEEDED(library->GetTypeInfoOfGuid(iid, &info))) {
        infos_.emplace_back(iid, info);
        return info;
      }
    }
    throw ComError(TYPE_E_ELEMENTNOTFOUND, DescribeHResult(TYPE_E_ELEMENTNOTFOUND));
  }

 private:
  void LoadLibraries() {
    if (!libraries_.empty()) {
      return;
    }
    const std::wstring path = ModulePath();
    std::vector<ComPtr<ITypeLib>> libraries;
    for (const WORD number : TypeLibraryResources()) {
      // The first library is the module's own; the others are named by their number.
      const std::wstring name = number == 1 ? path : path + L"\\" + std::to_wstring(number);
      ComPtr<ITypeLib> library;
      ThrowIfFailed(LoadTypeLibEx(name.c_str(), REGKIND_NONE, &library));
      libraries.push_back(std::move(library));
    }
    libraries_ = std::move(libraries);
  }

  std::mutex mutex_;
  std::vector<ComPtr<ITypeLib>> libraries_;
  std::vector<std::pair<IID, ComPtr<ITypeInfo>>> infos_;
};

TypeInfoCache& Cache() {
  static TypeInfoCache cache;
  return cache;
}

}  // namespace

HMODULE ThisModule() {
  return reinterpret_cast<HMODULE>(&__ImageBase);
}

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(ThisModule(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      ThrowIfFailed(HRESULT_FROM_WIN32(GetLastError()));
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

ComPtr<ITypeInfo> ModuleTypeInfo(REFIID iid) {
  return Cache().Find(iid);
}

}  // namespace tessaly::com
