#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::host::files {

// A path from UTF-8 text, and the UTF-8 text of a path, the same on every system (a path made
// from a std::string takes it in the ANSI code page on Windows).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8Of(const std::filesystem::path& path);

// Finds the file that a path in a VB6 project names, the way Windows would: relative to a
// directory, with backslashes or slashes, "." and "..", and a letter case other than the file's.
// Directory listings are read once and kept for the resolver's lifetime. Resolve may be called
// from several threads at once.
class PathResolver {
 public:
  // The existing file or directory, or nothing when there is none (also for a path with a drive
  // letter or a network share, which has no place here, and for one holding a NUL byte).
  std::optional<std::filesystem::path> Resolve(const std::filesystem::path& directory,
                                               std::string_view windowsPath);

 private:
  const std::vector<std::string>& Listing(const std::filesystem::path& directory);

  std::mutex mutex_;  // guards listings_
  std::map<std::filesystem::path, std::vector<std::string>> listings_;
};

}  // namespace tessaly::host::files
