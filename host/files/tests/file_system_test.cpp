#include "host/files/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "host/files/tests/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tessaly::host::files {
namespace {

namespace fs = std::filesystem;

struct ReadCase {
  const char* what;
  // Makes the file below the directory and returns its path.
  std::function<fs::path(const TempDir&)> make;
  std::size_t largest;
  std::string error;  // empty when the file is read
};

TEST(ReadFileBytes, ReadsRegularFilesUpToTheLargestSizeAndNamesWhatElseItFinds) {
  std::vector<ReadCase> cases = {
      {"a file of the largest size",
       [](const TempDir& dir) { return dir.Write("ten.bas", "0123456789"); }, 10, ""},
      {"a file one byte larger",
       [](const TempDir& dir) { return dir.Write("eleven.bas", "0123456789A"); }, 10,
       "is larger than any VB6 file can be (over 10 bytes)"},
      {"a directory",
       [](const TempDir& dir) {
         fs::create_directory(dir.Path() / "folder");
         return dir.Path() / "folder";
       },
       100, "is a directory"},
#ifdef _WIN32
      // A console or a pipe would wait for input; NUL stands for both kinds of device.
      {"a device", [](const TempDir&) { return fs::path(L"NUL"); }, 100,
       "is a device or a pipe, not a regular file"},
#else
      {"a FIFO without a writer",
       [](const TempDir& dir) {
         fs::path fifo = dir.Path() / "fifo";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       100, "is a FIFO, not a regular file"},
      {"an endless device", [](const TempDir&) { return fs::path("/dev/zero"); }, 100,
       "is a device, not a regular file"},
      {"a loop of symbolic links",
       [](const TempDir& dir) {
         fs::create_symlink("loop", dir.Path() / "loop");
         return dir.Path() / "loop";
       },
       100, "is a loop of symbolic links"},
#endif
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = c.make(dir);
    std::string bytes = "old";
    std::string error;
    const bool read = ReadFileBytes(file, c.largest, bytes, error);
    EXPECT_EQ(read, c.error.empty());
    EXPECT_EQ(error, c.error);
    if (read) {
      EXPECT_EQ(bytes.size(), c.largest);
    }
  }
}

// A file whose content may differ from the size it had when opened, read at most `chunk`
// bytes at a time; counts the reads.
struct ChangingFile {
  std::string content;
  std::size_t chunk;
  std::size_t offset = 0;
  int reads = 0;

  bool ReadSome(char* buffer, std::size_t count, std::size_t& got) {
    ++reads;
    got = std::min({count, chunk, content.size() - offset});
    content.copy(buffer, got, offset);
    offset += got;
    return true;
  }
};

TEST(ReadToEnd, ReadsToTheEndWhateverTheSizeWasAndOnceWhenItStillHoldsIt) {
  struct Case {
    const char* what;
    std::size_t sizeWhenOpened;
    std::string content;
    std::size_t chunk;  // the most one read gives
    std::size_t largest;
    bool read;
    int reads;
  };
  const std::string hundred(100, 'x');
  const Case cases[] = {
      {"the size it had", 100, hundred, 1000, 1000, true, 1},
      {"an empty file", 0, "", 1000, 1000, true, 1},
      {"reads cut short", 100, hundred, 30, 1000, true, 4},
      {"grown since", 60, hundred, 1000, 1000, true, 3},
      {"shrunk since", 150, hundred, 1000, 1000, true, 2},
      {"grown past the largest", 8, hundred, 1000, 50, false, 4},
      {"a size of 0 with content", 0, hundred, 1000, 1000, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangingFile file{c.content, c.chunk};
    std::string bytes = "old";
    std::string error;
    const bool read = ReadToEnd(c.sizeWhenOpened, c.largest, bytes, error,
                                [&](char* buffer, std::size_t count, std::size_t& got) {
                                  return file.ReadSome(buffer, count, got);
                                });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(file.reads, c.reads);
    if (c.read) {
      EXPECT_EQ(bytes, c.content);
    } else {
      EXPECT_EQ(error, TooLarge(c.largest));
    }
  }
}

TEST(ReadToEnd, AFailedReadIsTheFailure) {
  std::string bytes;
  std::string error;
  EXPECT_FALSE(ReadToEnd(10, 100, bytes, error, [&](char*, std::size_t, std::size_t&) {
    error = "broken";
    return false;
  }));
  EXPECT_EQ(error, "broken");
}

TEST(ReadFileHead, GivesTheFirstBytesOfARegularFileAndNothingOfAnythingElse) {
  TempDir dir;
  const fs::path file = dir.Write("head.bas", "0123456789");
  EXPECT_EQ(ReadFileHead(file, 4), "0123");
  EXPECT_EQ(ReadFileHead(file, 40), "0123456789");
  EXPECT_EQ(ReadFileHead(dir.Path() / "absent.bas", 4), "");
  EXPECT_EQ(ReadFileHead(dir.Path(), 4), "");
#ifdef _WIN32
  EXPECT_EQ(ReadFileHead(L"NUL", 4), "");
#else
  const fs::path fifo = dir.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadFileHead(fifo, 4), "");  // at once: no writer is waited for
  EXPECT_EQ(ReadFileHead("/dev/zero", 4), "");
#endif
}

#ifdef _WIN32
TEST(ReadFileBytes, APipeIsRefusedWithoutWaitingForItsWriter) {
  const wchar_t* name = L"\\\\.\\pipe\\tessaly-read-file-bytes-test";
  const HANDLE pipe =
      CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  std::string bytes;
  std::string error;
  EXPECT_FALSE(ReadFileBytes(fs::path(name), 100, bytes, error));
  EXPECT_EQ(error, "is a device or a pipe, not a regular file");
  CloseHandle(pipe);
}
#endif

}  // namespace
}  // namespace tessaly::host::files
