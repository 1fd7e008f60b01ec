#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/shared_mutex.h"

namespace tessaly::host::files {

// A path from UTF-8 text, and the UTF-8 text of a path, the same on every system (a path made
// from a std::string takes it in the ANSI code page on Windows).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8Of(const std::filesystem::path& path);

// Finds the file that a path in a VB6 project names, the way Windows would: relative to a
// directory, with backslashes or slashes, "." and "..", and a letter case other than the file's.
// Each directory on the way is listed once and its listing kept for the resolver's lifetime: a
// name it lists as a file or a directory is there without a look of its own, any other name is
// looked up as given and then in another letter case. Resolve may be called from several
// threads at once.
class PathResolver {
 public:
  // The existing file or directory, or nothing when there is none (also for a path with a drive
  // letter or a network share, which has no place here, and for one holding a NUL byte).
  std::optional<std::filesystem::path> Resolve(const std::filesystem::path& directory,
                                               std::string_view windowsPath);
  // The same as the path's native string, which is not taken apart into its elements as a
  // std::filesystem::path is: for the loader, which resolves thousands of paths a run.
  std::optional<std::filesystem::path::string_type> ResolveNative(
      const std::filesystem::path& directory, std::string_view windowsPath);

 private:
  // A name's hash, for looking names up by a view of them.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  // What a directory held when it was listed.
  struct Listing {
    std::vector<std::string> names;  // every entry, in the system's order
    // The entries that are files or directories themselves, no symbolic links.
    std::unordered_set<std::string, NameHash, std::equal_to<>> present;
  };

  // By the directory's path as it was reached (empty for the working directory).
  const Listing& ListingOf(const std::filesystem::path::string_type& directory);
  // Goes up from `directory` to its parent by dropping its last element, when the parent's
  // listing holds that element as a file or directory itself (no symbolic link, whose ".." the
  // system takes from the link's target): so one directory is listed once, not again under each
  // "x/.." that reaches it. False, with `directory` as it was, when that is not known.
  bool DropLastElement(std::filesystem::path::string_type& directory);

  // The listings, by the directory's path as it was reached (which the system resolves), in
  // shards by its hash, each with a lock of its own: threads resolving paths at once seldom
  // wait for one another.
  struct Shard {
    base::SharedMutex mutex;  // guards listings
    std::unordered_map<std::filesystem::path::string_type, Listing> listings;
  };
  static constexpr std::size_t kShards = 32;
  std::array<Shard, kShards> shards_;
};

}  // namespace tessaly::host::files
