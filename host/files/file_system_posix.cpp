#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "host/files/file_descriptor.h"
#include "host/files/file_system.h"

namespace tessaly::host::files {

namespace {

// What a file that is no regular file is, for the error that refuses it.
const char* NotRegularFile(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "is a directory";
  }
  if (S_ISFIFO(mode)) {
    return "is a FIFO, not a regular file";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "is a device, not a regular file";
  }
  return "is not a regular file";
}

std::string DescribeErrno(int code) {
  if (code == ELOOP) {
    return "is a loop of symbolic links";
  }
  return std::strerror(code);
}

// Opens a regular file without waiting on the way: a FIFO would block until a writer came, a
// terminal would become this process's own. The descriptor stays non-blocking, which changes
// nothing for a regular file (ReadOnce makes it blocking should a read ever say otherwise). The
// descriptor, or -1 with `error` set; `status` is the file's.
int OpenRegularFile(const char* file, struct stat& status, std::string& error) {
  FileDescriptor fd(::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0) {
    error = DescribeErrno(errno);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    error = NotRegularFile(status.st_mode);
    return -1;
  }
  return fd.Release();
}

// One read of up to `size` bytes into buffer; the count read (0 at the end), or -1 with errno
// set. A file system that answers a non-blocking read with "try again" gets a blocking one.
ssize_t ReadOnce(int fd, char* buffer, std::size_t size) {
  bool blocking = false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      return n;
    }
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && !blocking) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return -1;
      }
      blocking = true;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

// Reads into buffer until it is full or the file ends; the count read, or -1 with errno set.
ssize_t ReadFully(int fd, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ReadOnce(fd, buffer + got, size - got);
    if (n < 0) {
      return -1;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

std::string SystemErrorText(unsigned long code) {
  return std::strerror(static_cast<int>(code));
}

std::string ReadFileHead(const std::filesystem::path& file, std::size_t most) {
  struct stat status {};
  std::string error;
  const FileDescriptor fd(OpenRegularFile(file.c_str(), status, error));
  std::string head(most, '\0');
  const ssize_t got = fd.Get() < 0 ? 0 : ReadFully(fd.Get(), head.data(), most);
  head.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  return head;
}

bool ReadFileBytes(const NativePath& file, std::size_t largest, ReadBuffer& bytes,
                   std::string& error, FileIdentity* identity) {
  struct stat status {};
  const FileDescriptor fd(OpenRegularFile(file.c_str(), status, error));
  if (fd.Get() < 0) {
    return false;
  }
  if (identity != nullptr) {
    *identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                             static_cast<std::uint64_t>(status.st_ino)};
  }
  const auto size = static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0));
  if (size > largest) {
    error = TooLarge(largest);
    return false;
  }
  return ReadToEnd(static_cast<std::size_t>(size), largest, bytes, error,
                   [&](char* buffer, std::size_t count, std::size_t& got) {
                     const ssize_t n = ReadOnce(fd.Get(), buffer, count);
                     if (n < 0) {
                       error = DescribeErrno(errno);
                       return false;
                     }
                     got = static_cast<std::size_t>(n);
                     return true;
                   });
}

bool ReadFilePieces(const std::filesystem::path& file,
                    const std::function<bool(std::string_view piece)>& take, std::string& error) {
  struct stat status {};
  const FileDescriptor fd(OpenRegularFile(file.c_str(), status, error));
  if (fd.Get() < 0) {
    return false;
  }
  std::string buffer(kPieceBytes, '\0');
  for (;;) {
    const ssize_t n = ReadOnce(fd.Get(), buffer.data(), buffer.size());
    if (n < 0) {
      error = DescribeErrno(errno);
      return false;
    }
    if (n == 0 || !take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      return true;
    }
  }
}

std::vector<DirectoryEntry> ListDirectory(const std::filesystem::path& directory) {
  struct CloseListing {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  std::vector<DirectoryEntry> entries;
  const std::unique_ptr<DIR, CloseListing> listing(::opendir(directory.c_str()));
  if (!listing) {
    return entries;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    // A file system that gives no type (DT_UNKNOWN) leaves the look to the caller.
    entries.push_back(
        DirectoryEntry{std::string(name), entry->d_type == DT_REG || entry->d_type == DT_DIR});
  }
  return entries;
}

PageMemory::PageMemory(std::size_t size, bool hugePages) : size_(size) {
  void* const memory =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    throw std::bad_alloc();
  }
  data_ = static_cast<char*>(memory);
  // Only a hint: without huge pages the memory works the same, page by page.
  if (hugePages) {
    ::madvise(memory, size, MADV_HUGEPAGE);
  }
}

void PageMemory::UseHugePagesFrom(std::size_t from) const {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data_ + from);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  const auto end = reinterpret_cast<std::uintptr_t>(data_ + size_);
  if (aligned < end) {
    // Only a hint, as in the constructor.
    ::madvise(reinterpret_cast<void*>(aligned), end - aligned, MADV_HUGEPAGE);
  }
}

void PageMemory::ReleaseFrom(std::size_t from) const {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  from = (from + page - 1) / page * page;
  if (from < size_) {
    // Only a hint: pages not given back stay resident.
    ::madvise(data_ + from, size_ - from, MADV_DONTNEED);
  }
}

PageMemory::~PageMemory() {
  ::munmap(data_, size_);
}

}  // namespace tessaly::host::files
