#include "host/files/paths.h"

#include <system_error>

#include "code/line_search.h"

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
  bool seen = false;  // whether exists() was just true for current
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
    std::error_code error;
    const fs::path element = PathFromUtf8(part);
    // An entry that cannot be looked at (a loop of symbolic links) is there all the same: its
    // reader names the cause.
    if (fs::exists(current / element, error) || error) {
      current /= element;
      seen = true;
      continue;
    }
    seen = false;
    // Another letter case: the one entry of the directory whose name folds the same.
    const std::string wanted = code::FoldCase(part);
    const std::string* found = nullptr;
    for (const std::string& name : Listing(current)) {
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

const std::vector<std::string>& PathResolver::Listing(const fs::path& directory) {
  const fs::path key = directory.lexically_normal();
  // A listing, once in, never changes or moves: the reference stays good without the lock.
  const std::lock_guard lock(mutex_);
  auto it = listings_.find(key);
  if (it != listings_.end()) {
    return it->second;
  }
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(Utf8Of(entry->path().filename()));
  }
  return listings_.emplace(key, std::move(names)).first->second;
}

}  // namespace tessaly::host::files
