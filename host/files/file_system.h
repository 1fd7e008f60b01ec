#pragma once

// What the loader asks of the operating system besides code pages: the bytes of a file and
// memory in whole pages. One implementation for POSIX (file_system_posix.cpp), one for Windows
// (file_system_win32.cpp).

#include <cstddef>
#include <filesystem>
#include <string>

namespace tessaly::host::files {

// The bytes of a file into bytes, whose buffer is reused; false with `error` set (the system's
// description, or "is a directory") when it cannot be read.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string& error);

// Memory taken from the system, given back when it ends. Its pages are only made resident when
// first written; with hugePages, huge pages are asked for where the system gives them without
// privileges.
class PageMemory {
 public:
  // Throws std::bad_alloc when the system has no room.
  PageMemory(std::size_t size, bool hugePages);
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
