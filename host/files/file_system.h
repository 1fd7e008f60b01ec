#pragma once

// What the loader asks of the operating system besides code pages: the bytes of a file and
// memory in whole pages. One implementation for POSIX (file_system_posix.cpp), one for Windows
// (file_system_win32.cpp).

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::host::files {

// Bytes read from files one after the other: the buffer keeps its memory from file to file and,
// unlike a string's, is not filled with zeros before each read.
class ReadBuffer {
 public:
  std::string_view View() const { return {data_.get(), size_}; }
  char* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  // Sets the size; the bytes past the old size are left as they are until written.
  void resize(std::size_t size) {
    if (size > capacity_) {
      const std::size_t capacity = std::max(size, capacity_ * 2);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      std::copy(data_.get(), data_.get() + size_, grown.get());
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    size_ = size;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// What tells a file apart from every other, whatever path reaches it: its device and inode on
// POSIX, its volume's serial number and its file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  // NOLINTNEXTLINE(modernize-use-nullptr): a defaulted comparison, no pointer in sight
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// A file's path as the system takes it, its native string: a std::filesystem::path made of it
// would take it apart into its elements, which thousands of reads a run need not pay for.
using NativePath = std::filesystem::path::string_type;

// The bytes of a regular file of at most `largest` bytes into bytes, whose memory is reused;
// false with `error` set when it cannot be read: the system's description, or what the file is
// instead ("is a directory", "is a FIFO, not a regular file", "is a device, ...", "is larger
// than ..."). Opening never waits, not even on a FIFO or a terminal. With `identity`, the
// identity of the file read goes there.
bool ReadFileBytes(const NativePath& file, std::size_t largest, ReadBuffer& bytes,
                   std::string& error, FileIdentity* identity = nullptr);
inline bool ReadFileBytes(const std::filesystem::path& file, std::size_t largest, ReadBuffer& bytes,
                          std::string& error, FileIdentity* identity = nullptr) {
  return ReadFileBytes(file.native(), largest, bytes, error, identity);
}
// The same into a string.
inline bool ReadFileBytes(const std::filesystem::path& file, std::size_t largest,
                          std::string& bytes, std::string& error,
                          FileIdentity* identity = nullptr) {
  ReadBuffer buffer;
  if (!ReadFileBytes(file, largest, buffer, error, identity)) {
    return false;
  }
  bytes.assign(buffer.View());
  return true;
}

// The error of a file over `largest` bytes.
inline std::string TooLarge(std::size_t largest) {
  return "is larger than any VB6 file can be (over " + std::to_string(largest) + " bytes)";
}

// The bytes of an open file of `size` bytes (its size when opened) into bytes, on to its end
// should it have grown, but never more than `largest`. readSome(buffer, count, got) reads once,
// up to count bytes (none at the end), and is false (with `error` set) on a failure. A file
// that still has its size takes one read: one byte more than the size is asked for, and a read
// that stops at the size is the end. Any other count reads on until a read gives nothing.
template <typename Buffer, typename ReadSome>
bool ReadToEnd(std::size_t size, std::size_t largest, Buffer& bytes, std::string& error,
               ReadSome readSome) {
  bytes.resize(size + 1);
  std::size_t got = 0;
  for (;;) {
    std::size_t n = 0;
    if (!readSome(bytes.data() + got, bytes.size() - got, n)) {
      return false;
    }
    got += n;
    if (n == 0 || got == size) {
      break;  // the end of the file
    }
    if (got < bytes.size()) {
      continue;
    }
    if (got > largest) {
      error = TooLarge(largest);
      return false;
    }
    bytes.resize(std::min(bytes.size() * 2, largest + 1));
  }
  bytes.resize(got);
  return true;
}

// The size of the pieces that ReadFilePieces reads.
constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
// Reads a regular file from its start to its end a piece at a time, opened as ReadFileBytes
// opens it (never waiting, refusing what is no regular file): take(piece) is called with each
// piece in turn, and stops the reading by returning false. False with `error` set when the file
// cannot be read.
bool ReadFilePieces(const std::filesystem::path& file,
                    const std::function<bool(std::string_view piece)>& take, std::string& error);

// The first `most` bytes of a regular file, fewer when it is shorter; none when it cannot be
// read or is no regular file. Opening never waits, as with ReadFileBytes.
std::string ReadFileHead(const std::filesystem::path& file, std::size_t most);

// The system's words for an error code of its API (errno on POSIX, GetLastError on Windows).
std::string SystemErrorText(unsigned long code);

// An entry of a directory: its name in UTF-8, and whether the listing itself says that it is a
// file or a directory, no symbolic link, so that it is there without a look of its own.
struct DirectoryEntry {
  std::string name;
  bool present = false;
};

// The entries of a directory but "." and "..", in the system's order; none when it cannot be
// listed.
std::vector<DirectoryEntry> ListDirectory(const std::filesystem::path& directory);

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

  // Asks for huge pages from the first huge page boundary at or after `from` on, where the
  // system gives them without privileges.
  void UseHugePagesFrom(std::size_t from) const;
  // Gives the whole pages from `from` to the end back to the system: they read as zeros and
  // are made resident again when next written.
  void ReleaseFrom(std::size_t from) const;

 private:
  char* data_ = nullptr;
  std::size_t size_;
};

}  // namespace tessaly::host::files
