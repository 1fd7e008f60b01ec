#pragma once

// What the loader asks of the operating system besides code pages: the bytes of a file and
// memory in whole pages. One implementation for POSIX (file_system_posix.cpp), one for Windows
// (file_system_win32.cpp).

#include <cstddef>
#include <filesystem>
#include <string>

namespace tessaly::host::files {

// The bytes of a regular file of at most `largest` bytes into bytes, whose buffer is reused;
// false with `error` set when it cannot be read: the system's description, or what the file is
// instead ("is a directory", "is a FIFO, not a regular file", "is a device, ...", "is larger
// than ..."). Opening never waits, not even on a FIFO or a terminal.
bool ReadFileBytes(const std::filesystem::path& file, std::size_t largest, std::string& bytes,
                   std::string& error);

// The first `most` bytes of a regular file, fewer when it is shorter; none when it cannot be
// read or is no regular file. Opening never waits, as with ReadFileBytes.
std::string ReadFileHead(const std::filesystem::path& file, std::size_t most);

// The error of a file over `largest` bytes.
inline std::string TooLarge(std::size_t largest) {
  return "is larger than any VB6 file can be (over " + std::to_string(largest) + " bytes)";
}

// Memory taken from the system, given back when it ends. Its pages are only made resident when
// first written; huge pages are asked for where the system gives them without privileges.
class PageMemory {
 public:
  // Throws std::bad_alloc when the system has no room.
  explicit PageMemory(std::size_t size);
  ~PageMemory();
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_;
};

}  // namespace tessaly::host::files
