#include "host/files/paths.h"

#include <mutex>
#include <shared_mutex>
#include <system_error>

#include "code/line_search.h"
#include "host/files/file_system.h"

namespace tessaly::host::files {

namespace fs = std::filesystem;

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

std::optional<fs::path> PathResolver::Resolve(const fs::path& directory,
                                              std::string_view windowsPath) {
  if (windowsPath.empty() || (windowsPath.size() >= 2 && windowsPath[1] == ':') ||
      windowsPath.front() == '\\' || windowsPath.front() == '/' ||
      windowsPath.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  fs::path current = directory.empty() ? fs::path(".") : directory;
  bool seen = false;  // whether current was just found to be there
  std::size_t begin = 0;
  while (begin <= windowsPath.size()) {
    std::size_t end = windowsPath.find_first_of("\\/", begin);
    if (end == std::string_view::npos) {
      end = windowsPath.size();
    }
    const std::string part(windowsPath.substr(begin, end - begin));
    begin = end + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      current /= "..";
      seen = false;
      continue;
    }
    const fs::path element = PathFromUtf8(part);
    const Listing& listing = ListingOf(current);
    std::error_code error;
    // An entry that cannot be looked at (a loop of symbolic links) is there all the same: its
    // reader names the cause.
    if (listing.present.count(part) != 0 || fs::exists(current / element, error) || error) {
      current /= element;
      seen = true;
      continue;
    }
    seen = false;
    // Another letter case: the one entry of the directory whose name folds the same.
    const std::string wanted = code::FoldCase(part);
    const std::string* found = nullptr;
    for (const std::string& name : listing.names) {
      if (code::FoldCase(name) == wanted) {
        found = &name;
        break;
      }
    }
    if (found == nullptr) {
      return std::nullopt;
    }
    current /= PathFromUtf8(*found);
  }
  std::error_code error;
  if (!seen && !fs::exists(current, error) && !error) {
    return std::nullopt;
  }
  return current.lexically_normal();
}

const PathResolver::Listing& PathResolver::ListingOf(const fs::path& directory) {
  // A listing, once in, never changes or moves: the reference stays good without the lock.
  {
    const std::shared_lock lock(mutex_);
    const auto it = listings_.find(directory.native());
    if (it != listings_.end()) {
      return it->second;
    }
  }
  const std::unique_lock lock(mutex_);
  const auto [it, added] = listings_.try_emplace(directory.native());
  if (!added) {
    return it->second;  // listed by another thread meanwhile
  }
  Listing& listing = it->second;
  for (DirectoryEntry& entry : ListDirectory(directory)) {
    if (entry.present) {
      listing.present.insert(entry.name);
    }
    listing.names.push_back(std::move(entry.name));
  }
  return listing;
}

}  // namespace tessaly::host::files
