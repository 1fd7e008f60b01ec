/*
 * Writes files into folders held open on Windows. An OutputFolder starts with Open, goes down a
 * level with Sub and puts a file in place with WriteFile, which fills a temporary file in the same
 * folder and renames it to the wanted name as its last step. Failures leave as a WriteError, and
 * OwnedHandle closes the handles on the way out. LinkTarget stands apart: it finds the path a link
 * leads to.
 */
#include <windows.h>

#include <string>
#include <utility>

#include "host/files/file_system.h"
#include "host/files/paths.h"
#include "tools/find/file_writer.h"

namespace tessaly::tools {

namespace fs = std::filesystem;

namespace {

// An open handle, closed when it ends.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(OwnedHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  // Closes the handle; false when closing fails.
  bool Close() {
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    // An empty handle counts as closed and makes no system call, so the last error of a failed
    // open survives the moves and FailLast can still read it.
    return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

[[noreturn]] void Fail(const std::string& what, const fs::path& path, const std::string& why) {
  throw WriteError(what + " " + host::files::Utf8Of(path) + ": " + why);
}

// Reads the thread's last error, so call it right after the failed call, before another system
// call changes it.
[[noreturn]] void FailLast(const std::string& what, const fs::path& path) {
  Fail(what, path, host::files::SystemErrorText(GetLastError()));
}

constexpr const char* kLink = "it is a link (a symbolic link or junction), which is not followed";

// Opens a folder without following a link there, and so that it cannot be deleted or renamed
// while it is open: what its path names stays the same.
OwnedHandle OpenFolder(const fs::path& path, DWORD flags) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Whether a link is followed
  // depends on the flags: Open passes 0 and follows it, Sub passes FILE_FLAG_OPEN_REPARSE_POINT
  // and does not.
  return OwnedHandle(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

}  // namespace

struct OutputFolder::Handle {
  OwnedHandle folder;
};

OutputFolder OutputFolder::Open(const fs::path& dir) {
  OwnedHandle folder = OpenFolder(dir, 0);
  if (!folder.Valid()) {
    FailLast("cannot open", dir);
  }
  return OutputFolder(dir, std::make_shared<const Handle>(Handle{std::move(folder)}));
}

OutputFolder OutputFolder::Sub(const std::string& name) const {
  const fs::path path = path_ / host::files::PathFromUtf8(name);
  // ERROR_ALREADY_EXISTS also comes back when a file or a link has the name, so what stands there
  // is checked below.
  if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    FailLast("cannot make", path);
  }
  OwnedHandle folder = OpenFolder(path, FILE_FLAG_OPEN_REPARSE_POINT);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!folder.Valid() || !GetFileInformationByHandle(folder.Get(), &information)) {
    FailLast("cannot open", path);
  }
  // The handle is on the link itself. A junction has the directory attribute too, so it would pass
  // the next test.
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    Fail("cannot write into", path, kLink);
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    Fail("cannot write into", path, "it is not a folder");
  }
  return OutputFolder(path, std::make_shared<const Handle>(Handle{std::move(folder)}));
}

void OutputFolder::WriteFile(const std::string& name, std::string_view bytes) const {
  const fs::path path = path_ / host::files::PathFromUtf8(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
  if (!replacing && GetLastError() != ERROR_FILE_NOT_FOUND) {
    FailLast("cannot write", path);
  }
  if (replacing && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    Fail("cannot write", path, kLink);
  }
  if (replacing && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Fail("cannot write", path, "it is a folder");
  }
  if (replacing && (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    Fail("cannot write", path, "it is a device, not a regular file");
  }
  fs::path temporary;
  OwnedHandle out;
  // CREATE_NEW never opens an existing file. A taken name is tried again with a new random part,
  // nine tries in all (attempt 0 to 8); another error ends the write at once.
  for (int attempt = 0; !out.Valid(); ++attempt) {
    temporary = path_ / (".tessaly-" + RandomNamePart() + ".partial");
    out = OwnedHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.Valid() && (GetLastError() != ERROR_FILE_EXISTS || attempt == 8)) {
      FailLast("cannot write", path);
    }
  }
  // The error code is passed in because closing and deleting can change the last error. The file
  // is open without sharing, so it is closed before it is deleted. Fail throws, so the write stops
  // here.
  auto discard = [&](DWORD code) {
    out.Close();
    DeleteFileW(temporary.c_str());
    Fail("cannot write", path, host::files::SystemErrorText(code));
  };
  if (GetFileType(out.Get()) != FILE_TYPE_DISK) {
    discard(ERROR_INVALID_NAME);
  }
  // The length of one write is a DWORD, so it is capped at 1 GiB: 2.5 GiB go out as 1, 1 and 0.5.
  // Empty bytes skip the loop and leave an empty file.
  for (std::size_t done = 0; done < bytes.size();) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
    DWORD written = 0;
    if (!::WriteFile(out.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      discard(GetLastError());
    }
    done += written;
  }
  // The handle shares nothing and would block the rename, so it is closed first.
  if (!out.Close()) {
    discard(GetLastError());
  }
  // A replaced file's attributes (hidden, system, ...) stay. The move is a rename, which replaces
  // what stands at the name and never writes through it (ReplaceFileW would also keep the access
  // rights, but under Wine it goes through a Unix link that Windows calls cannot see and
  // removes the file the link names).
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  // Read-only is not carried over: hidden, archive and read-only (0x23) become hidden and archive
  // (0x22).
  if (replacing && (attributes & kKept) != 0 &&
      !SetFileAttributesW(temporary.c_str(), attributes & kKept)) {
    discard(GetLastError());
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    discard(GetLastError());
  }
}

fs::path LinkTarget(const fs::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return file;
  }
  const OwnedHandle target(
      CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!target.Valid()) {
    FailLast("cannot write", file);
  }
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(target.Get(), final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      FailLast("cannot write", file);
    }
    // On success the length leaves out the closing null, but for a buffer too small it includes
    // it. A path of 299 characters first gives 300, the buffer grows to 300, and the next call
    // gives 299.
    if (length < final.size()) {
      final.resize(length);
      return fs::path(final);
    }
    final.resize(length);
  }
}

bool ReservesDeviceNames() {
  return true;
}

bool FileNamesIgnoreCase() {
  return true;
}

}  // namespace tessaly::tools
