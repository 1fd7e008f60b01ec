#include "host/win32/settings_store.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "com/com.h"
#include "com/unicode.h"
#include "com/win.h"

namespace tessaly::host::win32 {

namespace {

[[noreturn]] void Fail(LSTATUS status) {
  throw base::Error(status == ERROR_ACCESS_DENIED ? base::ErrorCode::kPermissionDenied
                                                  : base::ErrorCode::kInvalidArgument);
}

com::UniqueHkey OpenKey(const std::wstring& path, REGSAM access) {
  com::UniqueHkey key;
  const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, key.Out());
  if (status == ERROR_FILE_NOT_FOUND) {
    return com::UniqueHkey();
  }
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
  return key;
}

// Creates the key as needed; `created` tells whether it was new.
com::UniqueHkey CreateKey(const std::wstring& path, bool* created = nullptr) {
  com::UniqueHkey key;
  DWORD disposition = 0;
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                         KEY_READ | KEY_WRITE, nullptr, key.Out(), &disposition);
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
  if (created != nullptr) {
    *created = disposition == REG_CREATED_NEW_KEY;
  }
  return key;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A string value; nullopt when it is missing or not a string.
std::optional<std::wstring> ReadString(HKEY key, const std::wstring& name) {
  DWORD type = 0;
  DWORD bytes = 0;
  LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes);
  if (status == ERROR_FILE_NOT_FOUND) {
    return std::nullopt;
  }
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = com::WideBytes(text.size());
  status = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                            &bytes);
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
  text.resize(bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') {
    text.pop_back();
  }
  return text;
}

void WriteString(HKEY key, const std::wstring& name, const std::wstring& value) {
  const LSTATUS status =
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     com::WideBytes(value.size() + 1));
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
}

// The section's string values in the registry's enumeration order.
std::vector<std::pair<std::wstring, std::wstring>> EnumerateValues(HKEY key) {
  DWORD count = 0;
  DWORD maxName = 0;
  LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    &count, &maxName, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
  std::vector<std::pair<std::wstring, std::wstring>> values;
  std::wstring name(maxName + 1, L'\0');
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    status = RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (status != ERROR_SUCCESS) {
      Fail(status);
    }
    std::wstring valueName(name.data(), length);
    if (auto text = ReadString(key, valueName)) {
      values.emplace_back(std::move(valueName), std::move(*text));
    }
  }
  return values;
}

// The recorded order of first writes: the REG_MULTI_SZ value named after the section in the
// application's key.
std::vector<std::wstring> ReadOrder(HKEY appKey, const std::wstring& section) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(appKey, section.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      type != REG_MULTI_SZ) {
    return {};
  }
  std::wstring block(bytes / sizeof(wchar_t) + 2, L'\0');
  bytes = com::WideBytes(block.size());
  if (RegQueryValueExW(appKey, section.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(block.data()), &bytes) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<std::wstring> order;
  for (std::size_t start = 0; start < block.size() && block[start] != L'\0';) {
    const std::size_t end = block.find(L'\0', start);
    order.emplace_back(block, start, end - start);
    start = end + 1;
  }
  return order;
}

void WriteOrder(HKEY appKey, const std::wstring& section, const std::vector<std::wstring>& order) {
  std::wstring block;
  for (const std::wstring& name : order) {
    block += name;
    block += L'\0';
  }
  block += L'\0';
  const LSTATUS status =
      RegSetValueExW(appKey, section.c_str(), 0, REG_MULTI_SZ,
                     reinterpret_cast<const BYTE*>(block.data()), com::WideBytes(block.size()));
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::wstring& n) { return SameName(n, name); });
}

// The section's values in first-write order: the recorded order first, then what it misses.
std::vector<std::pair<std::wstring, std::wstring>> OrderedValues(
    HKEY sectionKey, const std::vector<std::wstring>& order) {
  auto values = EnumerateValues(sectionKey);
  std::vector<std::pair<std::wstring, std::wstring>> ordered;
  for (const std::wstring& name : order) {
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const auto& value) { return SameName(value.first, name); });
    if (found != values.end()) {
      ordered.push_back(std::move(*found));
      values.erase(found);
    }
  }
  for (auto& rest : values) {
    ordered.push_back(std::move(rest));
  }
  return ordered;
}

// A section name is one registry key below the application: VB refuses empty names and
// backslashes the same way.
std::wstring CheckedName(const std::string& name) {
  if (name.empty() || name.find('\\') != std::string::npos) {
    throw base::Error(base::ErrorCode::kInvalidArgument);
  }
  return com::Widen(name);
}

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(std::wstring root) : root_(std::move(root)) {}

std::wstring RegistrySettingsStore::AppPath(const std::string& app) const {
  return root_ + L"\\" + CheckedName(app);
}

std::string RegistrySettingsStore::ReadSetting(const std::string& app, const std::string& section,
                                               const std::string& key,
                                               const std::string& defaultValue) {
  const com::UniqueHkey sectionKey = OpenKey(AppPath(app) + L"\\" + CheckedName(section), KEY_READ);
  if (!sectionKey) {
    return defaultValue;
  }
  const auto text = ReadString(sectionKey.Get(), com::Widen(key));
  return text ? com::Narrow(*text) : defaultValue;
}

void RegistrySettingsStore::WriteSetting(const std::string& app, const std::string& section,
                                         const std::string& key, const std::string& value) {
  const std::wstring sectionName = CheckedName(section);
  const std::wstring keyName = com::Widen(key);
  const com::UniqueHkey appKey = CreateKey(AppPath(app));
  bool newSection = false;
  const com::UniqueHkey sectionKey = CreateKey(AppPath(app) + L"\\" + sectionName, &newSection);

  const bool newKey = !ReadString(sectionKey.Get(), keyName).has_value();
  if (newKey) {
    // Record the first write. Keys that others wrote without recording them came first.
    std::vector<std::wstring> order;
    if (!newSection) {
      for (auto& [name, text] :
           OrderedValues(sectionKey.Get(), ReadOrder(appKey.Get(), sectionName))) {
        order.push_back(std::move(name));
      }
    }
    if (!keyName.empty() && !Contains(order, keyName)) {
      order.push_back(keyName);
    }
    WriteOrder(appKey.Get(), sectionName, order);
  }
  WriteString(sectionKey.Get(), keyName, com::Widen(value));
}

host::SettingPairs RegistrySettingsStore::ReadAllSettings(const std::string& app,
                                                          const std::string& section) {
  const std::wstring sectionName = CheckedName(section);
  const com::UniqueHkey sectionKey = OpenKey(AppPath(app) + L"\\" + sectionName, KEY_READ);
  if (!sectionKey) {
    return {};
  }
  const com::UniqueHkey appKey = OpenKey(AppPath(app), KEY_READ);
  const std::vector<std::wstring> order =
      appKey ? ReadOrder(appKey.Get(), sectionName) : std::vector<std::wstring>{};
  host::SettingPairs pairs;
  for (const auto& [name, text] : OrderedValues(sectionKey.Get(), order)) {
    pairs.emplace_back(com::Narrow(name), com::Narrow(text));
  }
  return pairs;
}

void RegistrySettingsStore::DeleteSection(const std::string& app, const std::string& section) {
  const std::wstring sectionName = CheckedName(section);
  const std::wstring appPath = AppPath(app);
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, (appPath + L"\\" + sectionName).c_str());
  if (status != ERROR_SUCCESS) {
    Fail(status);  // a missing section is an error, as in VB
  }
  const com::UniqueHkey appKey = OpenKey(appPath, KEY_WRITE);
  if (appKey) {
    RegDeleteValueW(appKey.Get(), sectionName.c_str());
  }
}

}  // namespace tessaly::host::win32
