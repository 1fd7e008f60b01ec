#include "addin/win32/registry_keys.h"

#include <algorithm>

#include "com/errors.h"
#include "com/type_library.h"

namespace tessaly::addin::win32 {

namespace {

std::wstring GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring VersionText(WORD major, WORD minor) {
  return std::to_wstring(major) + L"." + std::to_wstring(minor);
}

std::wstring HexText(unsigned value) {
  wchar_t text[16] = {};
  swprintf(text, 16, L"%x", value);
  return text;
}

RegistryKey ClassesKey(std::wstring path, Removal removal, std::vector<RegistryValue> values = {}) {
  return {Hive::Classes, std::move(path), removal, std::move(values)};
}

RegistryValue Default(std::wstring text) {
  return {L"", std::move(text)};
}

// The proxy of OLE automation, which marshals dual and automation interfaces from the type
// library.
constexpr wchar_t kAutomationProxy[] = L"{00020424-0000-0000-C000-000000000046}";

}  // namespace

ModulePlace ThisModulePlace() {
  std::wstring path = com::ModulePath();
  std::wstring directory = path.substr(0, path.find_last_of(L"\\/"));
  return {std::move(path), std::move(directory)};
}

std::vector<RegistryKey> ClassKeys(const ModulePlace& module) {
  const ServerDescription& server = Server();
  std::vector<RegistryKey> keys{ClassesKey(L"CLSID", Removal::Shared)};
  for (const ServerClass& entry : server.classes) {
    const std::wstring clsid = L"CLSID\\" + GuidText(entry.clsid);
    keys.push_back(ClassesKey(clsid, Removal::Owned, {Default(entry.description)}));
    keys.push_back(ClassesKey(clsid + L"\\InprocServer32", Removal::Owned,
                              {Default(module.path), {L"ThreadingModel", L"Apartment"}}));
    keys.push_back(ClassesKey(clsid + L"\\ProgID", Removal::Owned, {Default(entry.progId)}));
    keys.push_back(
        ClassesKey(clsid + L"\\TypeLib", Removal::Owned, {Default(GuidText(server.typeLibrary))}));
    keys.push_back(
        ClassesKey(clsid + L"\\Version", Removal::Owned,
                   {Default(VersionText(server.typeLibraryMajor, server.typeLibraryMinor))}));
    keys.push_back(ClassesKey(clsid + L"\\Programmable", Removal::Owned));
    if (entry.miscStatus != 0) {
      keys.push_back(ClassesKey(clsid + L"\\MiscStatus", Removal::Owned, {Default(L"0")}));
      keys.push_back(ClassesKey(clsid + L"\\MiscStatus\\1", Removal::Owned,
                                {Default(std::to_wstring(entry.miscStatus))}));
    }
  }
  for (const ServerClass& entry : server.classes) {
    keys.push_back(ClassesKey(entry.progId, Removal::Owned, {Default(entry.description)}));
    keys.push_back(ClassesKey(std::wstring(entry.progId) + L"\\CLSID", Removal::Owned,
                              {Default(GuidText(entry.clsid))}));
  }
  return keys;
}

std::vector<RegistryKey> TypeLibraryKeys(ITypeLib& library, const ModulePlace& module) {
  TLIBATTR* attributes = nullptr;
  com::ThrowIfFailed(library.GetLibAttr(&attributes));
  const TLIBATTR attr = *attributes;
  library.ReleaseTLibAttr(attributes);
  com::Bstr help;
  com::ThrowIfFailed(library.GetDocumentation(-1, nullptr, help.Out(), nullptr, nullptr));
  const std::wstring libraryId = GuidText(attr.guid);
  const std::wstring version = VersionText(attr.wMajorVerNum, attr.wMinorVerNum);
  const std::wstring versionKey = L"TypeLib\\" + libraryId + L"\\" + version;
  const std::wstring system = attr.syskind == SYS_WIN64 ? L"win64" : L"win32";

  std::vector<RegistryKey> keys{
      ClassesKey(L"TypeLib", Removal::Shared),
      ClassesKey(L"TypeLib\\" + libraryId, Removal::Shared),
      ClassesKey(versionKey, Removal::Shared, {Default(help.Get() ? help.Get() : L"")}),
      ClassesKey(versionKey + L"\\FLAGS", Removal::Attribute,
                 {Default(std::to_wstring(attr.wLibFlags | LIBFLAG_FHASDISKIMAGE))}),
      ClassesKey(versionKey + L"\\" + HexText(attr.lcid), Removal::Shared),
      ClassesKey(versionKey + L"\\" + HexText(attr.lcid) + L"\\" + system, Removal::Owned,
                 {Default(module.path)}),
      ClassesKey(versionKey + L"\\HELPDIR", Removal::Attribute, {Default(module.directory)}),
      ClassesKey(L"Interface", Removal::Shared),
  };
  // The automation interfaces: the dual ones (whose dispatch side the library lists) and those
  // marked oleautomation, marshalled by the automation proxy from this library.
  for (UINT i = 0; i < library.GetTypeInfoCount(); ++i) {
    com::ComPtr<ITypeInfo> info;
    com::ThrowIfFailed(library.GetTypeInfo(i, &info));
    TYPEATTR* type = nullptr;
    com::ThrowIfFailed(info->GetTypeAttr(&type));
    const GUID iid = type->guid;
    const bool automation =
        (type->typekind == TKIND_DISPATCH && (type->wTypeFlags & TYPEFLAG_FDUAL) != 0) ||
        (type->typekind == TKIND_INTERFACE && (type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) != 0);
    info->ReleaseTypeAttr(type);
    if (!automation) {
      continue;
    }
    com::Bstr name;
    com::ThrowIfFailed(
        library.GetDocumentation(static_cast<INT>(i), name.Out(), nullptr, nullptr, nullptr));
    const std::wstring key = L"Interface\\" + GuidText(iid);
    keys.push_back(ClassesKey(key, Removal::Owned, {Default(name.Get())}));
    keys.push_back(
        ClassesKey(key + L"\\ProxyStubClsid", Removal::Owned, {Default(kAutomationProxy)}));
    keys.push_back(
        ClassesKey(key + L"\\ProxyStubClsid32", Removal::Owned, {Default(kAutomationProxy)}));
    keys.push_back(ClassesKey(key + L"\\TypeLib", Removal::Owned,
                              {Default(libraryId), {L"Version", version}}));
  }
  // A 64-bit library's interfaces are entered in the 32-bit view too, so that 32-bit clients
  // marshal them, as RegisterTypeLib does in a 64-bit process.
  if (attr.syskind == SYS_WIN64) {
    const auto interfaces = std::find_if(
        keys.begin(), keys.end(), [](const RegistryKey& key) { return key.path == L"Interface"; });
    std::vector<RegistryKey> view{ClassesKey(L"Wow6432Node", Removal::Shared)};
    for (auto key = interfaces; key != keys.end(); ++key) {
      view.push_back(ClassesKey(L"Wow6432Node\\" + key->path, key->removal, key->values));
    }
    keys.insert(keys.end(), view.begin(), view.end());
  }
  return keys;
}

std::vector<RegistryKey> AddInKeys(Bitness bitness) {
  const AddInRecord& addIn = Server().addIn;
  std::vector<RegistryKey> keys;
  // The hosts' keys below HKEY_CURRENT_USER\Software\Microsoft: each level that registering may
  // create ("...\VBA", "...\VBA\VBE", ...), then the add-in's own key.
  const std::wstring vendor = L"Software\\Microsoft";
  for (const AddInHost& host : addIn.hosts) {
    if (host.bitness != bitness) {
      continue;
    }
    const std::wstring addInsKey = host.addInsKey;
    for (size_t end = addInsKey.find(L'\\', vendor.size() + 1);;
         end = addInsKey.find(L'\\', end + 1)) {
      std::wstring parent = addInsKey.substr(0, end);
      const bool listed = std::any_of(keys.begin(), keys.end(),
                                      [&](const RegistryKey& key) { return key.path == parent; });
      if (!listed) {
        keys.push_back({Hive::CurrentUser, std::move(parent), Removal::Shared, {}});
      }
      if (end == std::wstring::npos) {
        break;
      }
    }
    RegistryKey entry{Hive::CurrentUser,
                      addInsKey + L"\\" + addIn.progId,
                      Removal::Owned,
                      {{L"FriendlyName", std::wstring(addIn.friendlyName)},
                       {L"Description", std::wstring(addIn.description)},
                       {L"LoadBehavior", host.loadBehavior}}};
    if (host.commandLineSafe) {
      entry.values.push_back({L"CommandLineSafe", *host.commandLineSafe});
    }
    keys.push_back(std::move(entry));
  }
  return keys;
}

std::vector<RegistryKey> UserRegistrationKeys(ITypeLib& library, const ModulePlace& module) {
  std::vector<RegistryKey> keys = ClassKeys(module);
  for (std::vector<RegistryKey> more :
       {TypeLibraryKeys(library, module), AddInKeys(kModuleBitness)}) {
    keys.insert(keys.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  }
  return keys;
}

namespace {

void Check(LSTATUS status) {
  if (status != ERROR_SUCCESS) {
    throw RegistryError(status);
  }
}

HKEY RootOf(const RegistryKey& key, HKEY classesRoot) {
  return key.hive == Hive::Classes ? classesRoot : HKEY_CURRENT_USER;
}

void SetValue(HKEY key, const RegistryValue& value) {
  const wchar_t* name = value.name.empty() ? nullptr : value.name.c_str();
  if (const auto* text = std::get_if<std::wstring>(&value.data)) {
    Check(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                         com::WideBytes(text->size() + 1)));
  } else {
    const DWORD number = std::get<DWORD>(value.data);
    Check(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                         sizeof number));
  }
}

void Ignore(LSTATUS status) {
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    throw RegistryError(status);
  }
}

void DeleteTree(HKEY root, const std::wstring& path) {
  Ignore(RegDeleteTreeW(root, path.c_str()));
  // RegDeleteTree empties the key; the key itself goes here (already gone on some systems).
  Ignore(RegDeleteKeyW(root, path.c_str()));
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::wstring& listed) {
    return CompareStringOrdinal(listed.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
  });
}

// Whether every name that enumerate(index, name, length) lists is one of `listed`; a name too
// long for the buffer is none of ours.
template <class Enumerate>
bool AllListed(Enumerate enumerate, const std::vector<std::wstring>& listed) {
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    const LSTATUS status = enumerate(i, name, &length);
    if (status == ERROR_NO_MORE_ITEMS) {
      return true;
    }
    if (status != ERROR_SUCCESS || !Contains(listed, name)) {
      return false;
    }
  }
}

// Whether a Shared key holds nothing but the listed values and its Attribute subkeys.
bool OnlyOurs(HKEY root, const RegistryKey& shared, const std::vector<std::wstring>& attributes) {
  com::UniqueHkey key;
  if (RegOpenKeyExW(root, shared.path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<std::wstring> values;
  for (const RegistryValue& value : shared.values) {
    values.push_back(value.name);
  }
  const HKEY handle = key.Get();
  return AllListed(
             [handle](DWORD i, wchar_t* name, DWORD* length) {
               return RegEnumKeyExW(handle, i, name, length, nullptr, nullptr, nullptr, nullptr);
             },
             attributes) &&
         AllListed(
             [handle](DWORD i, wchar_t* name, DWORD* length) {
               return RegEnumValueW(handle, i, name, length, nullptr, nullptr, nullptr, nullptr);
             },
             values);
}

}  // namespace

void WriteKeys(const std::vector<RegistryKey>& keys, HKEY classesRoot) {
  for (const RegistryKey& entry : keys) {
    com::UniqueHkey key;
    Check(RegCreateKeyExW(RootOf(entry, classesRoot), entry.path.c_str(), 0, nullptr, 0, KEY_WRITE,
                          nullptr, key.Out(), nullptr));
    for (const RegistryValue& value : entry.values) {
      SetValue(key.Get(), value);
    }
  }
}

void RemoveKeys(const std::vector<RegistryKey>& keys, HKEY classesRoot) {
  for (auto entry = keys.rbegin(); entry != keys.rend(); ++entry) {
    const HKEY root = RootOf(*entry, classesRoot);
    if (entry->removal == Removal::Owned) {
      DeleteTree(root, entry->path);
    } else if (entry->removal == Removal::Shared) {
      std::vector<std::wstring> attributes;
      for (const RegistryKey& child : keys) {
        const std::wstring prefix = entry->path + L"\\";
        if (child.removal == Removal::Attribute && child.path.starts_with(prefix) &&
            child.path.find(L'\\', prefix.size()) == std::wstring::npos) {
          attributes.push_back(child.path.substr(prefix.size()));
        }
      }
      if (OnlyOurs(root, *entry, attributes)) {
        DeleteTree(root, entry->path);
      }
    }
  }
}

}  // namespace tessaly::addin::win32
