/*
 * Writes files relative to an open folder descriptor, so that a folder renamed or replaced after
 * it was opened does not divert a write. Open follows a link at its path, while Sub and WriteFile
 * refuse one at the name they are given. WriteFile keeps a fixed order: check the name, fill a
 * temporary file, set its permissions, close it, rename it. Failures leave through Fail as a
 * WriteError.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/files/file_descriptor.h"
#include "host/files/paths.h"
#include "tools/find/file_writer.h"

namespace tessaly::tools {

namespace fs = std::filesystem;

namespace {

using host::files::FileDescriptor;

std::string Shown(const fs::path& path) {
  return host::files::Utf8Of(path);
}

[[noreturn]] void Fail(const std::string& what, const fs::path& path, const std::string& why) {
  throw WriteError(what + " " + Shown(path) + ": " + why);
}

std::string Errno() {
  return std::strerror(errno);
}

constexpr const char* kLink = "it is a symbolic link, which is not followed";

const char* NotRegular(mode_t mode) {
  if (S_ISLNK(mode)) {
    return kLink;
  }
  if (S_ISDIR(mode)) {
    return "it is a folder";
  }
  if (S_ISFIFO(mode)) {
    return "it is a FIFO, not a regular file";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "it is a device, not a regular file";
  }
  return "it is not a regular file";
}

}  // namespace

struct OutputFolder::Handle {
  FileDescriptor fd;
};

OutputFolder OutputFolder::Open(const fs::path& dir) {
  FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) {
    Fail("cannot open", dir, Errno());
  }
  return OutputFolder(dir, std::make_shared<const Handle>(Handle{std::move(fd)}));
}

OutputFolder OutputFolder::Sub(const std::string& name) const {
  const fs::path path = path_ / host::files::PathFromUtf8(name);
  const int parent = handle_->fd.Get();
  // A folder already there is reused, but EEXIST also comes for a file or a link, so the flags of
  // openat below have to refuse those.
  if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
    Fail("cannot make", path, Errno());
  }
  FileDescriptor fd(
      ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) {
    // Saved because fstatat may overwrite errno; it is the reason reported when the name is a
    // folder after all, such as one without read permission.
    const int cause = errno;
    struct stat status {};
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(status.st_mode)) {
      Fail("cannot write into", path, S_ISLNK(status.st_mode) ? kLink : "it is not a folder");
    }
    Fail("cannot open", path, std::strerror(cause));
  }
  return OutputFolder(path, std::make_shared<const Handle>(Handle{std::move(fd)}));
}

void OutputFolder::WriteFile(const std::string& name, std::string_view bytes) const {
  const fs::path path = path_ / host::files::PathFromUtf8(name);
  const int folder = handle_->fd.Get();
  bool replacing = false;
  mode_t mode = 0;
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(status.st_mode)) {
      Fail("cannot write", path, NotRegular(status.st_mode));
    }
    replacing = true;
    mode = status.st_mode & 07777;
  } else if (errno != ENOENT) {
    Fail("cannot write", path, Errno());
  }
  // A new file gets what any new file gets (0666 less the umask); one that replaces another is
  // made for its owner alone and given the other's permissions once written.
  std::string temporary;
  FileDescriptor out;
  for (int attempt = 0; out.Get() < 0; ++attempt) {
    temporary = ".tessaly-" + RandomNamePart() + ".partial";
    out = FileDescriptor(::openat(folder, temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  replacing ? 0600 : 0666));
    // Only a taken name is worth another draw; after nine of them, attempts 0 to 8, the write
    // gives up.
    if (out.Get() < 0 && (errno != EEXIST || attempt == 8)) {
      Fail("cannot write", path, Errno());
    }
  }
  // Does not return, as Fail throws. An Errno() passed to it is evaluated before unlinkat can
  // change errno.
  auto discard = [&](const std::string& why) {
    ::unlinkat(folder, temporary.c_str(), 0);
    Fail("cannot write", path, why);
  };
  // write may take fewer bytes than asked: when 4096 of 10000 are taken, the next call starts at
  // byte 4096 with 5904 left.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(out.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      discard(Errno());
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a write that failed late, so it has to succeed before the rename gives up the
  // old file.
  if ((replacing && ::fchmod(out.Get(), mode) != 0) || !out.Close()) {
    discard(Errno());
  }
  // A rename replaces what stands at the name, a link included, and never writes through it.
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    discard(Errno());
  }
}

fs::path LinkTarget(const fs::path& file) {
  fs::path at = file;
  for (int links = 0;; ++links) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(at, error);
    // A name that does not exist ends the chain too, so a dangling link yields the path it points
    // to.
    if (error || !fs::is_symlink(status)) {
      return at;
    }
    // Forty links are followed; a forty-first counts as a loop.
    if (links == 40) {
      Fail("cannot write", file, "it is a loop of symbolic links");
    }
    const fs::path target = fs::read_symlink(at, error);
    if (error) {
      Fail("cannot write", file, error.message());
    }
    // A relative target counts from the link's own folder: a/b pointing to c gives a/c.
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
}

bool ReservesDeviceNames() {
  return false;
}

bool FileNamesIgnoreCase() {
  return false;
}

}  // namespace tessaly::tools
