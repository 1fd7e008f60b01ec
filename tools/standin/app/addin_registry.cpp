#include "tools/standin/app/addin_registry.h"

#include "com/com.h"
#include "com/unicode.h"

namespace tessaly::standin::app {

namespace {

std::string ReadString(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) {
    return {};
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  text.resize(wcsnlen(text.c_str(), text.size()));
  return com::Narrow(text);
}

std::uint32_t ReadDword(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return 0;
  }
  return value;
}

}  // namespace

AddInRegistry VisualBasic6AddIns() {
  return {L"Software\\Microsoft\\Visual Basic\\6.0\\Addins", 1, 4, 0};
}

AddInRegistry VbaAddIns() {
  // 64-bit Office reads only the 64-bit add-ins, under a key of their own.
  constexpr bool k64Bit = sizeof(void*) == 8;
  return {k64Bit ? L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins64"
                 : L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins",
          2, 0, 1};
}

std::vector<AddInEntry> ReadAddInRegistry(const AddInRegistry& registry) {
  std::vector<AddInEntry> entries;
  com::UniqueHkey addins;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, registry.key.c_str(), 0, KEY_READ, addins.Out()) !=
      ERROR_SUCCESS) {
    return entries;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    const LONG status =
        RegEnumKeyExW(addins.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (status != ERROR_SUCCESS) {
      continue;
    }
    com::UniqueHkey key;
    if (RegOpenKeyExW(addins.Get(), name, 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
      continue;
    }
    AddInEntry entry;
    entry.progId = com::Narrow(name);
    entry.friendlyName = ReadString(key.Get(), L"FriendlyName");
    if (entry.friendlyName.empty()) {
      entry.friendlyName = entry.progId;
    }
    entry.description = ReadString(key.Get(), L"Description");
    entry.loadBehavior = ReadDword(key.Get(), L"LoadBehavior");
    entry.commandLineSafe = ReadDword(key.Get(), L"CommandLineSafe") == 1;
    entry.startupBit = registry.startupBit;
    entry.commandLineBit = registry.commandLineBit;
    entries.push_back(std::move(entry));
  }
  return entries;
}

void WriteLoadBehavior(const AddInRegistry& registry, const std::string& progId,
                       std::uint32_t loadBehavior) {
  const std::wstring path = registry.key + L"\\" + com::Widen(progId);
  com::UniqueHkey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, key.Out()) !=
      ERROR_SUCCESS) {
    return;
  }
  const DWORD value = loadBehavior;
  RegSetValueExW(key.Get(), L"LoadBehavior", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                 sizeof(value));
}

}  // namespace tessaly::standin::app
