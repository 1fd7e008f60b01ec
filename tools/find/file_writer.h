#pragma once

// Where the finder writes files (--export, --write-baseline): only inside the folder asked for,
// never through a link found there, and never by halves. One implementation for POSIX
// (file_writer_posix.cpp), one for Windows (file_writer_win32.cpp).

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tessaly::tools {

// A file or folder that cannot be written; the message names it and says why.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder to write files into, held open so that what its path names cannot change under the
// writes (on POSIX by its descriptor).
class OutputFolder {
 public:
  // The folder at `dir`. A link in `dir` itself is followed: it is the place asked for. Throws
  // WriteError.
  static OutputFolder Open(const std::filesystem::path& dir);
  // The same, made with its parents when missing.
  static OutputFolder Make(const std::filesystem::path& dir);

  const std::filesystem::path& Path() const { return path_; }

  // The folder `name` inside this one, made when missing. One that is a link (a symbolic link,
  // a junction) or no folder is refused: its files would land elsewhere. Throws WriteError.
  OutputFolder Sub(const std::string& name) const;

  // Writes `bytes` as the file `name` inside this folder: into a new file of an unpredictable
  // name beside it first (made exclusively, never opened through a link), then renamed over
  // `name`, so that a failed write leaves the old file as it was. A file that is replaced keeps
  // its permissions (on Windows its attributes). A link or anything but a regular file at `name`
  // is refused. Throws WriteError.
  void WriteFile(const std::string& name, std::string_view bytes) const;

 private:
  struct Handle;  // the system's handle of the open folder
  OutputFolder(std::filesystem::path path, std::shared_ptr<const Handle> handle)
      : path_(std::move(path)), handle_(std::move(handle)) {}

  std::filesystem::path path_;
  std::shared_ptr<const Handle> handle_;
};

// The file that writing to `file` should replace: `file` itself, or the file its chain of
// links ends at (which need not exist yet). Throws WriteError on a loop of links.
std::filesystem::path LinkTarget(const std::filesystem::path& file);

// Whether the system takes device names (CON, NUL, COM1, ...) for devices in every folder, with
// any extension: Windows does.
bool ReservesDeviceNames();

// Whether two file names that differ only in letter case name one file: on Windows they do.
bool FileNamesIgnoreCase();

// A file name that names no device on Windows: one whose part before its first dot (blanks at
// its end aside) is CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9 or LPT0-LPT9 (also with the
// digits ¹ ² ³), in any letter case, gets a "_" after that part ("CON.bas" is written as
// "CON_.bas"); any other name is returned as it is.
std::string AvoidDeviceName(const std::string& fileName);

// A random name part of 16 hex digits, for temporary files that nobody can guess in advance.
std::string RandomNamePart();

}  // namespace tessaly::tools
