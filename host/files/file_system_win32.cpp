#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>

#include "host/files/file_system.h"

namespace tessaly::host::files {

namespace {

// An open file handle, closed when it ends.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (Valid()) {
      CloseHandle(handle_);
    }
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  // Hands the handle on; this object then closes nothing.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// The description of a failed call, with the loops of symbolic links named as such.
std::string DescribeFailure(DWORD code) {
  if (code == ERROR_CANT_RESOLVE_FILENAME) {
    return "is a loop of symbolic links";
  }
  return SystemErrorText(code);
}

// Opens a file on disk for reading: a device name (CON, NUL, COM1) or a pipe opens too, but is
// refused, since a console or a pipe would wait for input. The handle, or an invalid one with
// `error` set.
HANDLE OpenRegularFile(const wchar_t* file, std::string& error) {
  const DWORD attributes = GetFileAttributesW(file);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "is a directory";
    return INVALID_HANDLE_VALUE;
  }
  FileHandle handle(CreateFileW(file, GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle.Valid()) {
    error = DescribeFailure(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
    error = "is a device or a pipe, not a regular file";
    return INVALID_HANDLE_VALUE;
  }
  return handle.Release();
}

// One read of up to `size` bytes into buffer; false with `error` set on a failure.
bool ReadOnce(HANDLE handle, char* buffer, std::size_t size, std::size_t& got, std::string& error) {
  // ReadFile reads at most a DWORD's count at once.
  const auto room = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
  DWORD n = 0;
  if (!ReadFile(handle, buffer, room, &n, nullptr)) {
    error = DescribeFailure(GetLastError());
    return false;
  }
  got = n;
  return true;
}

// Reads into buffer until it is full or the file ends; false with `error` set on a failure.
bool ReadFully(HANDLE handle, char* buffer, std::size_t size, std::size_t& got,
               std::string& error) {
  got = 0;
  while (got < size) {
    std::size_t n = 0;
    if (!ReadOnce(handle, buffer + got, size - got, n, error)) {
      return false;
    }
    if (n == 0) {
      break;
    }
    got += n;
  }
  return true;
}

}  // namespace

// In UTF-8, without the full stop and line break it ends in.
std::string SystemErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string description;
  if (length > 0 && text != nullptr) {
    const int size = static_cast<int>(length);
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    description.resize(static_cast<std::size_t>(needed > 0 ? needed : 0));
    WideCharToMultiByte(CP_UTF8, 0, text, size, description.data(), needed, nullptr, nullptr);
  }
  LocalFree(text);
  while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                  description.back() == ' ' || description.back() == '.')) {
    description.pop_back();
  }
  if (description.empty()) {
    description = "error " + std::to_string(code);
  }
  return description;
}

std::string ReadFileHead(const std::filesystem::path& file, std::size_t most) {
  std::string error;
  const FileHandle handle(OpenRegularFile(file.c_str(), error));
  std::string head(most, '\0');
  std::size_t got = 0;
  if (!handle.Valid() || !ReadFully(handle.Get(), head.data(), most, got, error)) {
    got = 0;
  }
  head.resize(got);
  return head;
}

bool ReadFileBytes(const NativePath& file, std::size_t largest, ReadBuffer& bytes,
                   std::string& error, FileIdentity* identity) {
  const FileHandle handle(OpenRegularFile(file.c_str(), error));
  if (!handle.Valid()) {
    return false;
  }
  if (identity != nullptr) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.Get(), &information)) {
      error = DescribeFailure(GetLastError());
      return false;
    }
    *identity = FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.Get(), &size)) {
    error = DescribeFailure(GetLastError());
    return false;
  }
  if (size.QuadPart < 0 || static_cast<ULONGLONG>(size.QuadPart) > largest) {
    error = TooLarge(largest);
    return false;
  }
  return ReadToEnd(static_cast<std::size_t>(size.QuadPart), largest, bytes, error,
                   [&](char* buffer, std::size_t count, std::size_t& got) {
                     return ReadOnce(handle.Get(), buffer, count, got, error);
                   });
}

bool ReadFilePieces(const std::filesystem::path& file,
                    const std::function<bool(std::string_view piece)>& take, std::string& error) {
  const FileHandle handle(OpenRegularFile(file.c_str(), error));
  if (!handle.Valid()) {
    return false;
  }
  std::string buffer(kPieceBytes, '\0');
  for (;;) {
    std::size_t got = 0;
    if (!ReadOnce(handle.Get(), buffer.data(), buffer.size(), got, error)) {
      return false;
    }
    if (got == 0 || !take(std::string_view(buffer.data(), got))) {
      return true;
    }
  }
}

std::vector<DirectoryEntry> ListDirectory(const std::filesystem::path& directory) {
  struct CloseSearch {
    void operator()(HANDLE search) const { FindClose(search); }
  };
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE first = FindFirstFileExW((directory / L"*").c_str(), FindExInfoBasic, &found,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (first == INVALID_HANDLE_VALUE) {
    return entries;
  }
  const std::unique_ptr<void, CloseSearch> search(first);
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") {
      continue;
    }
    // A reparse point (a symbolic link, a junction) or a device is left to the caller's look.
    const bool present =
        (found.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
    const std::u8string utf8 = std::filesystem::path(name).u8string();
    entries.push_back(DirectoryEntry{std::string(utf8.begin(), utf8.end()), present});
  } while (FindNextFileW(search.get(), &found));
  return entries;
}

PageMemory::PageMemory(std::size_t size, bool /*hugePages*/) : size_(size) {
  // Committed memory is backed only when first touched. Large pages would need a privilege the
  // IDE's user does not have.
  void* const memory = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  data_ = static_cast<char*>(memory);
}

void PageMemory::UseHugePagesFrom(std::size_t /*from*/) const {
  // Large pages would need a privilege the IDE's user does not have.
}

void PageMemory::ReleaseFrom(std::size_t /*from*/) const {
  // Pages never written are not resident here: there are no huge pages to give back in part.
}

PageMemory::~PageMemory() {
  VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace tessaly::host::files
