// Registration by Wine's own regsvr32, the type library as the registry's loader sees it, and
// the version resource.

#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "addin/win32/tessaly_h.h"
#include "addin/win32/tests/support.h"
#include "com/com.h"
#include "com/unicode.h"

namespace tessaly::addin::win32::testing {
namespace {

using com::ComPtr;

std::wstring Guid(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

// The add-in's entry with each host: the VB6 IDE and the 32-bit VBA editor load the 32-bit DLL,
// the 64-bit VBA editor the 64-bit one. LoadBehavior means "connected at startup" in each
// host's terms; CommandLineSafe is VB6's alone (-1: no such value).
struct AddInEntry {
  std::wstring key;
  bool registered;
  DWORD loadBehavior;
  DWORD commandLineSafe;
};
constexpr bool k64Bit = sizeof(void*) == 8;
const AddInEntry kAddInEntries[] = {
    {L"Software\\Microsoft\\Visual Basic\\6.0\\Addins\\Tessaly.Connect", !k64Bit, 1, 1},
    {L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins\\Tessaly.Connect", !k64Bit, 3, 0xFFFFFFFF},
    {L"Software\\Microsoft\\VBA\\VBE\\6.0\\Addins64\\Tessaly.Connect", k64Bit, 3, 0xFFFFFFFF},
};

using State = std::map<std::wstring, std::wstring>;

// What the tests compare before registering and after unregistering: the classes of one hive
// (HKEY_CLASSES_ROOT, which Wine keeps in HKEY_LOCAL_MACHINE\Software\Classes, or the user's
// HKEY_CURRENT_USER\Software\Classes) and the hosts' branches of the user's keys. Both hives'
// entries read "Software\Classes\...", so that the two can be compared.
State RegistryState(HKEY classes = HKEY_LOCAL_MACHINE) {
  auto state = Snapshot(classes, L"Software\\Classes");
  for (const wchar_t* host : {L"Software\\Microsoft\\Visual Basic", L"Software\\Microsoft\\VBA"}) {
    for (auto& entry : Snapshot(HKEY_CURRENT_USER, host)) {
      state.insert(entry);
    }
  }
  return state;
}

// The state without the user's class containers (Software\Classes, its CLSID, Interface and
// TypeLib keys) while they are empty: a new user's hive has none, registering makes them and
// unregistering removes them when nothing else is in them, but Wine's own calls also leave an
// empty TypeLib there.
State WithoutEmptyContainers(State state) {
  for (const wchar_t* container : {L"Software\\Classes\\CLSID", L"Software\\Classes\\Interface",
                                   L"Software\\Classes\\TypeLib", L"Software\\Classes"}) {
    const std::wstring prefix = std::wstring(container) + L"\\";
    const auto next = state.upper_bound(container);
    if (next == state.end() || !next->first.starts_with(prefix)) {
      state.erase(container);
    }
  }
  return state;
}

// Whether a difference names the server: its classes, interfaces, type library, ProgIDs, DLL or
// add-in name. Wine's own services may write elsewhere under HKEY_LOCAL_MACHINE\Software while a
// test runs.
bool NamesTheServer(std::wstring difference) {
  CharLowerBuffW(difference.data(), static_cast<DWORD>(difference.size()));
  std::vector<std::wstring> names = {L"tessaly", L"orvik"};
  for (const GUID* guid :
       {&LIBID_Tessaly, &IID__Connect, &IID__udUI, &CLSID_Connect, &CLSID_udUI}) {
    std::wstring text = Guid(*guid);
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    names.push_back(std::move(text));
  }
  for (const std::wstring& name : names) {
    if (difference.find(name) != std::wstring::npos) {
      return true;
    }
  }
  return false;
}

// The entries of `after` that `before` lacks or holds otherwise.
State Added(const State& before, const State& after) {
  State added;
  for (const auto& [key, value] : after) {
    const auto found = before.find(key);
    if (found == before.end() || found->second != value) {
      added.emplace(key, value);
    }
  }
  return added;
}

// The state with its key and value names in lower case, without the keys that `leave` has.
State FoldedNames(const State& state, const State& leave = {}) {
  State folded;
  for (const auto& [name, value] : state) {
    std::wstring lower = name;
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    if (!leave.contains(lower)) {
      folded.emplace(std::move(lower), value);
    }
  }
  return folded;
}

std::vector<std::wstring> Differences(const State& before, const State& after) {
  std::vector<std::wstring> differences;
  for (const auto& [key, value] : before) {
    const auto found = after.find(key);
    if (found == after.end() || found->second != value) {
      differences.push_back(L"changed or gone: " + key + L" " + value);
    }
  }
  for (const auto& [key, value] : after) {
    if (!before.contains(key)) {
      differences.push_back(L"left behind: " + key + L" " + value);
    }
  }
  return differences;
}

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start from an unregistered server, whatever an earlier run left.
    RunProcess(L"regsvr32.exe /s /u \"" + DllPath() + L"\"");
  }
  ProcessResult Regsvr32(const std::wstring& options) {
    return RunProcess(L"regsvr32.exe /s " + options + L"\"" + DllPath() + L"\"");
  }

  com::ComApartment apartment_;
};

TEST_F(RegistrationTest, Regsvr32RegistersTheClassesAndTheAddInAndUnregistersWithoutATrace) {
  const auto before = RegistryState();
  ASSERT_GT(before.size(), 100U);  // the snapshot sees the registry
  ASSERT_EQ(ClsidOfProgId(L"Tessaly.Connect"), GUID_NULL);

  ASSERT_EQ(Regsvr32(L"").exitCode, 0U);
  EXPECT_EQ(ClsidOfProgId(L"Tessaly.Connect"), CLSID_Connect);
  EXPECT_EQ(ClsidOfProgId(L"Tessaly.udUI"), CLSID_udUI);
  for (const GUID* clsid : {&CLSID_Connect, &CLSID_udUI}) {
    const std::wstring key = L"CLSID\\" + Guid(*clsid);
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr), DllPath());
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel"),
              L"Apartment");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, key + L"\\TypeLib", nullptr), Guid(LIBID_Tessaly));
  }
  EXPECT_EQ(
      StringValue(HKEY_CLASSES_ROOT, L"CLSID\\" + Guid(CLSID_udUI) + L"\\MiscStatus\\1", nullptr),
      L"131473");  // 0x20191
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + Guid(CLSID_Connect) + L"\\MiscStatus"));
  // The hosts of this bitness list the add-in under its display name; the others do not.
  for (const AddInEntry& entry : kAddInEntries) {
    SCOPED_TRACE(com::Narrow(entry.key));
    ASSERT_EQ(KeyExists(HKEY_CURRENT_USER, entry.key), entry.registered);
    if (entry.registered) {
      EXPECT_EQ(StringValue(HKEY_CURRENT_USER, entry.key, L"FriendlyName"), L"Orvik Code Finder");
      EXPECT_EQ(StringValue(HKEY_CURRENT_USER, entry.key, L"Description"), L"Orvik Code Finder");
      EXPECT_EQ(DwordValue(HKEY_CURRENT_USER, entry.key, L"LoadBehavior"), entry.loadBehavior);
      EXPECT_EQ(DwordValue(HKEY_CURRENT_USER, entry.key, L"CommandLineSafe"),
                entry.commandLineSafe);
    }
  }
  // The interfaces are registered with the type library for automation marshalling.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Interface\\" + Guid(IID__Connect)));
  // Registering twice is harmless.
  EXPECT_EQ(Regsvr32(L"").exitCode, 0U);

  ASSERT_EQ(Regsvr32(L"/u ").exitCode, 0U);
  EXPECT_EQ(ClsidOfProgId(L"Tessaly.Connect"), GUID_NULL);
  EXPECT_EQ(ClsidOfProgId(L"Tessaly.udUI"), GUID_NULL);
  for (const auto& difference : Differences(before, RegistryState())) {
    ADD_FAILURE() << com::Bstr(std::wstring_view(difference)).Utf8();
  }
  // Unregistering what is not registered succeeds and changes nothing.
  EXPECT_EQ(Regsvr32(L"/u ").exitCode, 0U);
  EXPECT_TRUE(Differences(before, RegistryState()).empty());
}

TEST_F(RegistrationTest, UnregisteringLeavesTheHostsOtherAddInsAlone) {
  std::vector<std::wstring> others;
  for (const AddInEntry& entry : kAddInEntries) {
    const std::wstring other = entry.key.substr(0, entry.key.rfind(L'\\')) + L"\\Other.Connect";
    com::UniqueHkey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, other.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              key.Out(), nullptr),
              ERROR_SUCCESS);
    const DWORD load = 0;
    RegSetValueExW(key.Get(), L"LoadBehavior", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&load),
                   sizeof load);
    others.push_back(other);
  }
  const auto before = RegistryState();

  ASSERT_EQ(Regsvr32(L"").exitCode, 0U);
  ASSERT_EQ(Regsvr32(L"/u ").exitCode, 0U);
  EXPECT_TRUE(Differences(before, RegistryState()).empty());
  for (const std::wstring& other : others) {
    EXPECT_EQ(DwordValue(HKEY_CURRENT_USER, other, L"LoadBehavior"), 0U);
    RegDeleteTreeW(HKEY_CURRENT_USER, other.c_str());
  }
}

TEST_F(RegistrationTest, PerUserRegistrationWritesForTheUserExactlyWhatMachineWideWrites) {
  const State machineBefore = RegistryState(HKEY_LOCAL_MACHINE);
  const State userBefore = RegistryState(HKEY_CURRENT_USER);
  const State machineSoftware = Snapshot(HKEY_LOCAL_MACHINE, L"Software");

  ASSERT_EQ(Regsvr32(L"/n /i:user ").exitCode, 0U);
  const State userAfter = RegistryState(HKEY_CURRENT_USER);
  // Nothing machine-wide.
  for (const auto& difference :
       Differences(machineSoftware, Snapshot(HKEY_LOCAL_MACHINE, L"Software"))) {
    if (NamesTheServer(difference)) {
      ADD_FAILURE() << "machine-wide: " << com::Narrow(difference);
    } else {
      std::cout << "changed by another program meanwhile: " << com::Narrow(difference) << "\n";
    }
  }
  ASSERT_EQ(Regsvr32(L"/u /n /i:user ").exitCode, 0U);
  for (const auto& difference :
       Differences(WithoutEmptyContainers(userBefore),
                   WithoutEmptyContainers(RegistryState(HKEY_CURRENT_USER)))) {
    ADD_FAILURE() << "per user: " << com::Narrow(difference);
  }

  ASSERT_EQ(Regsvr32(L"").exitCode, 0U);
  const State machineAfter = RegistryState(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(Regsvr32(L"/u ").exitCode, 0U);

  // Key and value names in any letter case, as the registry takes them; a parent that one hive
  // gained and the other had already (CLSID in a new user's classes) is no difference.
  const State perUser = FoldedNames(Added(userBefore, userAfter), FoldedNames(machineBefore));
  const State machine = FoldedNames(Added(machineBefore, machineAfter), FoldedNames(userBefore));
  EXPECT_GT(perUser.size(), 20U);
  for (const auto& difference : Differences(machine, perUser)) {
    ADD_FAILURE() << "machine-wide, not per user: " << com::Narrow(difference);
  }
}

TEST_F(RegistrationTest, PerUserUnregistrationLeavesTheOtherBitnessAndOtherAddInsAlone) {
  // What the DLL of the other bitness registered for the user: its type library's system kind
  // beside this one's in the shared version key, and its hosts' add-in entries (here another
  // add-in's, in the hosts of both bitnesses).
  const State pristine = RegistryState(HKEY_CURRENT_USER);
  const std::wstring version = L"Software\\Classes\\TypeLib\\" + Guid(LIBID_Tessaly) + L"\\1.0";
  const std::wstring other = version + (k64Bit ? L"\\0\\win32" : L"\\0\\win64");
  std::vector<std::wstring> written{version, other, version + L"\\FLAGS", version + L"\\HELPDIR"};
  for (const AddInEntry& entry : kAddInEntries) {
    written.push_back(entry.key.substr(0, entry.key.rfind(L'\\')) + L"\\Other.Connect");
  }
  for (const std::wstring& path : written) {
    com::UniqueHkey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              key.Out(), nullptr),
              ERROR_SUCCESS);
    const std::wstring data = L"other";
    RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   com::WideBytes(data.size() + 1));
  }
  const State before = RegistryState(HKEY_CURRENT_USER);

  LoadedServer server;
  ASSERT_EQ(server.Install(TRUE, L"user"), S_OK);
  ASSERT_EQ(server.Install(FALSE, L"USER"), S_OK);
  // The shared version key's values are this registration's now; the other bitness's key and
  // the other add-ins are still there.
  const State after = RegistryState(HKEY_CURRENT_USER);
  for (const auto& difference : Differences(before, after)) {
    if (difference.find(version + L"\\=") == std::wstring::npos &&
        difference.find(version + L"\\FLAGS\\=") == std::wstring::npos &&
        difference.find(version + L"\\HELPDIR\\=") == std::wstring::npos) {
      ADD_FAILURE() << com::Narrow(difference);
    }
  }
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, other));
  RegDeleteTreeW(HKEY_CURRENT_USER,
                 (L"Software\\Classes\\TypeLib\\" + Guid(LIBID_Tessaly)).c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\Classes\\TypeLib\\" + Guid(LIBID_Tessaly)).c_str());
  for (size_t i = 4; i < written.size(); ++i) {
    RegDeleteTreeW(HKEY_CURRENT_USER, written[i].c_str());
  }
}

TEST_F(RegistrationTest, DllInstallRefusesAnUnknownCommandLine) {
  const State before = RegistryState(HKEY_CURRENT_USER);
  LoadedServer server;
  EXPECT_EQ(server.Install(TRUE, L"machine"), E_INVALIDARG);
  EXPECT_EQ(server.Install(FALSE, L"users"), E_INVALIDARG);
  EXPECT_TRUE(Differences(before, RegistryState(HKEY_CURRENT_USER)).empty());
}

struct Member {
  std::wstring name;
  INVOKEKIND kind;
};

std::vector<Member> MembersOf(ITypeInfo* dispatchInfo) {
  // The dual interface's own vtable part lists the members without IDispatch's.
  HREFTYPE ref = 0;
  com::ComPtr<ITypeInfo> info;
  EXPECT_EQ(dispatchInfo->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
  EXPECT_EQ(dispatchInfo->GetRefTypeInfo(ref, &info), S_OK);
  TYPEATTR* attributes = nullptr;
  info->GetTypeAttr(&attributes);
  std::vector<Member> members;
  for (UINT i = 0; i < attributes->cFuncs; ++i) {
    FUNCDESC* function = nullptr;
    info->GetFuncDesc(i, &function);
    com::Bstr name;
    info->GetDocumentation(function->memid, name.Out(), nullptr, nullptr, nullptr);
    members.push_back({std::wstring(name.Get()), function->invkind});
    info->ReleaseFuncDesc(function);
  }
  info->ReleaseTypeAttr(attributes);
  return members;
}

bool operator==(const Member& a, const Member& b) {
  return a.name == b.name && a.kind == b.kind;
}

void PrintTo(const Member& member, std::ostream* out) {
  *out << com::Bstr(std::wstring_view(member.name)).Utf8() << "/" << member.kind;
}

TEST_F(RegistrationTest, TheRegisteredTypeLibraryDescribesBothInterfacesInOrder) {
  ASSERT_EQ(Regsvr32(L"").exitCode, 0U);
  com::ComPtr<ITypeLib> library;
  ASSERT_EQ(LoadRegTypeLib(LIBID_Tessaly, 1, 0, LOCALE_NEUTRAL, &library), S_OK);
  com::Bstr name;
  com::Bstr help;
  ASSERT_EQ(library->GetDocumentation(-1, name.Out(), help.Out(), nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "Tessaly");
  EXPECT_EQ(help.Utf8(), "Orvik Code Browser");

  constexpr INVOKEKIND get = INVOKE_PROPERTYGET;
  constexpr INVOKEKIND put = INVOKE_PROPERTYPUT;
  constexpr INVOKEKIND set = INVOKE_PROPERTYPUTREF;
  constexpr INVOKEKIND call = INVOKE_FUNC;
  const struct {
    const IID* iid;
    std::vector<Member> members;
  } interfaces[] = {
      {&IID__Connect,
       {{L"FormDisplayed", get},
        {L"FormDisplayed", put},
        {L"VBInstance", get},
        {L"VBInstance", set},
        {L"gWinWindow", get},
        {L"gWinWindow", set},
        {L"MenuHandler", get},
        {L"MenuHandler", set},
        {L"Hide", call},
        {L"Show", call},
        {L"AddToAddInCommandBar", call}}},
      {&IID__udUI,
       {{L"VBInstance", get},
        {L"VBInstance", set},
        {L"Connect", get},
        {L"Connect", set},
        {L"Prjs", get},
        {L"Prjs", set},
        {L"ExpandAll", call}}},
  };
  for (const auto& expected : interfaces) {
    com::ComPtr<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(*expected.iid, &info), S_OK);
    // The flags of the dispatch side and of the vtable side of the dual interface.
    HREFTYPE ref = 0;
    com::ComPtr<ITypeInfo> vtable;
    ASSERT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
    ASSERT_EQ(info->GetRefTypeInfo(ref, &vtable), S_OK);
    WORD flags = 0;
    for (ITypeInfo* side : {info.Get(), vtable.Get()}) {
      TYPEATTR* attributes = nullptr;
      side->GetTypeAttr(&attributes);
      flags |= attributes->wTypeFlags;
      side->ReleaseTypeAttr(attributes);
    }
    for (const WORD flag :
         {TYPEFLAG_FDUAL, TYPEFLAG_FHIDDEN, TYPEFLAG_FNONEXTENSIBLE, TYPEFLAG_FOLEAUTOMATION}) {
      EXPECT_NE(flags & flag, 0) << "flag " << flag;
    }
    EXPECT_EQ(MembersOf(info.Get()), expected.members);
  }

  // The add-in class is creatable, the document class is not (the IDE makes it).
  for (const auto& [clsid, creatable] : {std::pair{&CLSID_Connect, true}, {&CLSID_udUI, false}}) {
    com::ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(library->GetTypeInfoOfGuid(*clsid, &coclass), S_OK);
    TYPEATTR* attributes = nullptr;
    coclass->GetTypeAttr(&attributes);
    EXPECT_EQ((attributes->wTypeFlags & TYPEFLAG_FCANCREATE) != 0, creatable);
    coclass->ReleaseTypeAttr(attributes);
  }
  ASSERT_EQ(Regsvr32(L"/u ").exitCode, 0U);
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) {
    return L"<missing>";
  }
  return std::wstring(static_cast<const wchar_t*>(value), length > 0 ? length - 1 : 0);
}

TEST(VersionResource, ShowsVersionOneZeroZeroSixInUsEnglishAndIsSelfRegistering) {
  const std::wstring path = DllPath();
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0U);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000U);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000006U);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000U);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000006U);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4U);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04B0);

  EXPECT_EQ(VersionString(block, L"FileVersion"), L"1.00.0006");
  EXPECT_EQ(VersionString(block, L"ProductVersion"), L"1.00.0006");
  EXPECT_NE(VersionString(block, L"OLESelfRegister"), L"<missing>");
}

// The names of the DLLs a loaded module imports from, read from its import directory.
std::vector<std::string> ImportedDlls(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  for (const auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       directory.VirtualAddress != 0 && entry->Name != 0; ++entry) {
    std::string name(reinterpret_cast<const char*>(base + entry->Name));
    for (char& c : name) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    names.push_back(name);
  }
  return names;
}

TEST(Exports, TheDllNeedsNoRuntimeLibraryOfTheToolchain) {
  const HMODULE module = LoadLibraryExW(DllPath().c_str(), nullptr, 0);
  ASSERT_NE(module, nullptr);
  const std::vector<std::string> imports = ImportedDlls(module);
  FreeLibrary(module);
  EXPECT_FALSE(imports.empty());
  for (const std::string& name : imports) {
    for (const char* runtime : {"libgcc", "libstdc++", "libwinpthread", "mingw"}) {
      EXPECT_EQ(name.find(runtime), std::string::npos) << name;
    }
  }
}

TEST(Exports, TheFourEntryPointsAreExportedUndecorated) {
  const HMODULE module = LoadLibraryExW(DllPath().c_str(), nullptr, 0);
  ASSERT_NE(module, nullptr);
  for (const char* name :
       {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"}) {
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, name)), nullptr) << name;
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace tessaly::addin::win32::testing
