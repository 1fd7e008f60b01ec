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

bool Gone(LSTATUS status) {
  return status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED;
}

// A string value; nullopt when it is missing (or went meanwhile) or not a string.
std::optional<std::wstring> ReadString(HKEY key, const std::wstring& name) {
  for (;;) {
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes);
    if (Gone(status)) {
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
    status = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(text.data()), &bytes);
    if (status == ERROR_MORE_DATA) {
      continue;  // another process made it longer meanwhile
    }
    if (Gone(status)) {
      return std::nullopt;
    }
    if (status != ERROR_SUCCESS) {
      Fail(status);
    }
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') {
      text.pop_back();
    }
    return text;
  }
}

void WriteString(HKEY key, const std::wstring& name, const std::wstring& value) {
  const LSTATUS status =
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     com::WideBytes(value.size() + 1));
  if (status != ERROR_SUCCESS) {
    Fail(status);
  }
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::wstring& n) { return SameName(n, name); });
}

// The names of the key's values in the registry's enumeration order. Another process may change
// the key meanwhile: a longer name gets a larger buffer, a name met twice is taken once, and a key
// deleted meanwhile has no more names.
std::vector<std::wstring> ValueNames(HKEY key) {
  constexpr std::size_t kLongestName = 16384;  // the registry's limit, with the terminating NUL
  std::vector<std::wstring> names;
  std::wstring name(256, L'\0');
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(name.size());
    const LSTATUS status =
        RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA && name.size() < kLongestName) {
      name.resize(kLongestName);
      continue;
    }
    if (status == ERROR_NO_MORE_ITEMS || status == ERROR_KEY_DELETED) {
      return names;
    }
    if (status != ERROR_SUCCESS) {
      Fail(status);
    }
    std::wstring found(name.data(), length);
    if (!Contains(names, found)) {
      names.push_back(std::move(found));
    }
    ++index;
  }
}

// The recorded order of first writes: the REG_MULTI_SZ value named after the section in the
// application's key.
std::vector<std::wstring> ReadOrder(HKEY appKey, const std::wstring& section) {
  // Another IDE may write a longer order between the measuring and the reading: then it is
  // measured again.
  std::wstring block;
  for (LSTATUS status = ERROR_MORE_DATA; status == ERROR_MORE_DATA;) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(appKey, section.c_str(), nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ) {
      return {};
    }
    block.assign(bytes / sizeof(wchar_t) + 2, L'\0');
    bytes = com::WideBytes(block.size());
    status = RegQueryValueExW(appKey, section.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(block.data()), &bytes);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
      return {};
    }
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

using Values = std::vector<std::pair<std::wstring, std::wstring>>;

// The section's string values in first-write order: the recorded order first, then the values it
// does not list, in the registry's order. A listed value that is missing is skipped when
// skipMissing, else the answer is nullopt.
std::optional<Values> OrderedValues(HKEY sectionKey, const std::vector<std::wstring>& order,
                                    bool skipMissing) {
  Values ordered;
  for (const std::wstring& name : order) {
    if (auto text = ReadString(sectionKey, name)) {
      ordered.emplace_back(name, std::move(*text));
    } else if (!skipMissing) {
      return std::nullopt;
    }
  }
  for (std::wstring& name : ValueNames(sectionKey)) {
    if (Contains(order, name)) {
      continue;
    }
    if (auto text = ReadString(sectionKey, name)) {
      ordered.emplace_back(std::move(name), std::move(*text));
    }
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
      const std::optional<Values> values =
          OrderedValues(sectionKey.Get(), ReadOrder(appKey.Get(), sectionName), true);
      for (const auto& [name, text] : values.value_or(Values{})) {
        order.push_back(name);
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
  // A rewrite by another process records its new order before it removes the old values: a
  // listed value that is missing means that one is under way, and another look finds the new
  // order. Keys that a VB program removed stay listed: the last look skips them.
  constexpr int kLooks = 5;
  for (int look = 1;; ++look) {
    const std::vector<std::wstring> order =
        appKey ? ReadOrder(appKey.Get(), sectionName) : std::vector<std::wstring>{};
    if (auto values = OrderedValues(sectionKey.Get(), order, look == kLooks)) {
      host::SettingPairs pairs;
      for (const auto& [name, text] : *values) {
        pairs.emplace_back(com::Narrow(name), com::Narrow(text));
      }
      return pairs;
    }
  }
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

namespace tessaly::host::win32 {

std::size_t RegistrySettingsStore::RewriteSection(const std::string& app,
                                                  const std::string& section,
                                                  const host::SettingPairs& pairs,
                                                  std::size_t limit) {
  const std::wstring sectionName = CheckedName(section);
  const com::UniqueHkey appKey = CreateKey(AppPath(app));
  const com::UniqueHkey sectionKey = CreateKey(AppPath(app) + L"\\" + sectionName);
  const std::vector<std::wstring> before = ValueNames(sectionKey.Get());
  // The new pairs beside the old ones first: a reader now finds every old pair.
  std::vector<std::wstring> order;
  std::size_t written = 0;
  for (const auto& [key, value] : pairs) {
    if (written == limit) {
      break;
    }
    const std::wstring name = com::Widen(key);
    // A value whose name differs only in letter case would keep its old name: it is made anew.
    for (const std::wstring& old : before) {
      if (SameName(old, name) && old != name) {
        RegDeleteValueW(sectionKey.Get(), old.c_str());
      }
    }
    try {
      WriteString(sectionKey.Get(), name, com::Widen(value));
    } catch (const base::Error&) {
      continue;  // the registry cannot hold it (too long a name): the next pair takes its place
    }
    ++written;
    if (!Contains(order, name)) {
      order.push_back(name);
    }
  }
  // Their order in one value: from now on a reader finds every new pair, in the new order.
  WriteOrder(appKey.Get(), sectionName, order);
  for (const std::wstring& name : ValueNames(sectionKey.Get())) {
    if (!Contains(order, name)) {
      RegDeleteValueW(sectionKey.Get(), name.c_str());
    }
  }
  return written;
}

}  // namespace tessaly::host::win32
