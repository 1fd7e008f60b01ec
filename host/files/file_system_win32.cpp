#include <windows.h>

#include <algorithm>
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

 private:
  HANDLE handle_;
};

// The system's description of an error code in UTF-8, without the full stop and line break it
// ends in.
std::string Describe(DWORD code) {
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

}  // namespace

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string& error) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "is a directory";
    return false;
  }
  const FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!handle.Valid() || !GetFileSizeEx(handle.Get(), &size)) {
    error = Describe(GetLastError());
    return false;
  }
  // Read at the size the file has, and on to its end should it have grown.
  bytes.resize(static_cast<std::size_t>(size.QuadPart > 0 ? size.QuadPart : 0) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      bytes.resize(bytes.size() * 2);
    }
    // ReadFile reads at most a DWORD's count at once.
    const auto room = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1U << 30));
    DWORD n = 0;
    if (!ReadFile(handle.Get(), bytes.data() + got, room, &n, nullptr)) {
      error = Describe(GetLastError());
      return false;
    }
    if (n == 0) {
      break;
    }
    got += n;
  }
  bytes.resize(got);
  return true;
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

PageMemory::~PageMemory() {
  VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace tessaly::host::files
