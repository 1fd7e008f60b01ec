#include "addin/win32/tests/support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "com/unicode.h"

namespace tessaly::addin::win32::testing {

std::wstring DllPath() {
  // The build gives the DLL's path on the build machine; Wine maps it below drive Z:.
  std::wstring path = com::Widen(TESSALY_DLL_PATH);
  for (wchar_t& c : path) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  return path.size() > 1 && path[1] == L':' ? path : L"Z:" + path;
}

namespace {

template <class Function>
void Resolve(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (function == nullptr) {
    throw std::runtime_error(std::string("no export ") + name);
  }
}

}  // namespace

LoadedServer::LoadedServer() : module_(LoadLibraryW(DllPath().c_str())) {
  if (module_ == nullptr) {
    throw std::runtime_error("Tessaly.dll does not load");
  }
  Resolve(module_, "DllRegisterServer", register_);
  Resolve(module_, "DllUnregisterServer", unregister_);
  Resolve(module_, "DllInstall", install_);
  Resolve(module_, "DllCanUnloadNow", canUnloadNow_);
  Resolve(module_, "DllGetClassObject", getClassObject_);
}

LoadedServer::~LoadedServer() {
  FreeLibrary(module_);
}

ProcessResult RunProcess(const std::wstring& commandLine) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    throw std::runtime_error("CreatePipe");
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  std::wstring mutableLine = commandLine;
  const BOOL started = CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("cannot start " + com::Narrow(commandLine));
  }
  ProcessResult result;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    result.output.append(buffer, read);
  }
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, 60000);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

namespace {

void SnapshotInto(HKEY key, const std::wstring& path, std::map<std::wstring, std::wstring>& out) {
  out[path] = L"";
  DWORD subkeys = 0;
  DWORD maxSubkey = 0;
  DWORD values = 0;
  DWORD maxName = 0;
  DWORD maxData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values,
                       &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  std::vector<wchar_t> name(maxName + 2);
  std::vector<BYTE> data(maxData + 2);
  for (DWORD i = 0; i < values; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) !=
        ERROR_SUCCESS) {
      continue;
    }
    std::wstring text = std::to_wstring(type) + L":";
    for (DWORD b = 0; b < dataLength; ++b) {
      text += static_cast<wchar_t>(L'a' + (data[b] >> 4));
      text += static_cast<wchar_t>(L'a' + (data[b] & 0xF));
    }
    out[path + L"\\" + std::wstring(name.data(), nameLength) + L"="] = text;
  }
  std::vector<wchar_t> subkey(maxSubkey + 2);
  for (DWORD i = 0; i < subkeys; ++i) {
    DWORD length = static_cast<DWORD>(subkey.size());
    if (RegEnumKeyExW(key, i, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      continue;
    }
    const std::wstring child(subkey.data(), length);
    std::wstring childPath = path;
    childPath += L"\\";
    childPath += child;
    // A symbolic link (Wine's Wow6432Node\TypeLib, shared with TypeLib) is one entry: what it
    // leads to is in the snapshot where it is.
    com::UniqueHkey link;
    if (RegOpenKeyExW(key, child.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, link.Out()) ==
            ERROR_SUCCESS &&
        RegQueryValueExW(link.Get(), L"SymbolicLinkValue", nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS) {
      out[childPath] = L"link";
      continue;
    }
    com::UniqueHkey childKey;
    if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, childKey.Out()) == ERROR_SUCCESS) {
      SnapshotInto(childKey.Get(), childPath, out);
    }
  }
}

}  // namespace

std::map<std::wstring, std::wstring> Snapshot(HKEY root, const std::wstring& path) {
  std::map<std::wstring, std::wstring> out;
  com::UniqueHkey key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS) {
    SnapshotInto(key.Get(), path, out);
  }
  return out;
}

bool KeyExists(HKEY root, const std::wstring& path) {
  com::UniqueHkey key;
  return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS;
}

std::wstring StringValue(HKEY root, const std::wstring& path, const wchar_t* name) {
  wchar_t buffer[1024] = {};
  DWORD bytes = sizeof buffer;
  if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) !=
      ERROR_SUCCESS) {
    return L"<missing>";
  }
  return buffer;
}

DWORD DwordValue(HKEY root, const std::wstring& path, const wchar_t* name) {
  DWORD value = 0;
  DWORD bytes = sizeof value;
  if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) !=
      ERROR_SUCCESS) {
    return 0xFFFFFFFF;
  }
  return value;
}

CLSID ClsidOfProgId(const wchar_t* progId) {
  CLSID clsid = GUID_NULL;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) {
    return GUID_NULL;
  }
  return clsid;
}

}  // namespace tessaly::addin::win32::testing
