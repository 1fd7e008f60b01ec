#include "host/files/paths.h"

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <type_traits>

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

namespace {

using Native = fs::path::string_type;

// The native form of a path's UTF-8 text: the text itself where paths are held as bytes in
// UTF-8 (POSIX), converted elsewhere. Made without a path, which would take it apart into its
// elements.
template <typename Char = fs::path::value_type>
std::basic_string<Char> NativeOf(std::string_view utf8) {
  if constexpr (std::is_same_v<Char, char>) {
    return std::basic_string<Char>(utf8);
  } else {
    return PathFromUtf8(utf8).native();
  }
}

// The UTF-8 text of a path's native form: the form itself where paths are held as bytes in
// UTF-8 (POSIX), converted elsewhere.
template <typename Char>
std::string Utf8OfNative(const std::basic_string<Char>& native) {
  if constexpr (std::is_same_v<Char, char>) {
    return native;
  } else {
    return Utf8Of(fs::path(native));
  }
}

// Where the next separator of a Windows path is at or after `from`; its size when there is none.
std::size_t NextSeparator(std::string_view path, std::size_t from) {
  while (from < path.size() && path[from] != '\\' && path[from] != '/') {
    ++from;
  }
  return from;
}

// Adds a name to a path held as a string, with a separator between the two: what path's /= does
// for a plain name, without taking the path apart into its elements.
void Append(Native& path, const Native& name) {
  if (!path.empty() && path.back() != fs::path::preferred_separator && path.back() != '/') {
    path += fs::path::preferred_separator;
  }
  path += name;
}

bool IsSeparator(fs::path::value_type c) {
  return c == '/' || c == fs::path::preferred_separator;
}

// The last element of a path held as a string: a name, or "." or "..", or empty after a
// separator.
Native LastElement(const Native& path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) {
    --start;
  }
  return path.substr(start);
}

bool IsName(const Native& element) {
  return !element.empty() && element != NativeOf(".") && element != NativeOf("..");
}

// Windows takes a path's ".." lexically, dropping the element before it; POSIX systems go up
// from where that element leads, which is elsewhere for a symbolic link.
constexpr bool kDotDotIsLexical = fs::path::preferred_separator == '\\';

// Whether lexically_normal would leave a path as it is: no element "." or "..", no separators
// twice, and on Windows no "/", which it turns into "\\". Relative paths that begin with ".." are
// left to lexically_normal.

bool IsPlainlyNormal(const Native& path) {
  if (fs::path::preferred_separator != '/' && path.find('/') != Native::npos) {
    return false;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) {
      continue;
    }
    const std::size_t length = i - start;
    const bool dot = length == 1 && path[start] == '.';
    const bool dots = length == 2 && path[start] == '.' && path[start + 1] == '.';
    const bool doubled = length == 0 && start > 0 && i < path.size();
    if (dot || dots || doubled) {
      return false;
    }
    start = i + 1;
  }
  return true;
}

}  // namespace

std::optional<fs::path> PathResolver::Resolve(const fs::path& directory,
                                              std::string_view windowsPath) {
  std::optional<Native> resolved = ResolveNative(directory, windowsPath);
  if (!resolved) {
    return std::nullopt;
  }
  return fs::path(std::move(*resolved));
}

std::optional<Native> PathResolver::ResolveNative(const fs::path& directory,
                                                  std::string_view windowsPath) {
  if (windowsPath.empty() || (windowsPath.size() >= 2 && windowsPath[1] == ':') ||
      windowsPath.front() == '\\' || windowsPath.front() == '/' ||
      windowsPath.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // The path is built as a string: taking it apart at every step would cost more than the
  // lookups. The working directory is the empty path, so that a path found through it is the
  // same string as one given relative to it (and its directories are listed once).
  Native current = directory.native();
  bool seen = false;  // whether current was just found to be there
  // Whether a ".." after a name stays in current, which lexically_normal would then get wrong.
  bool keptDotDotAfterName = false;
  std::size_t begin = 0;
  while (begin <= windowsPath.size()) {
    const std::size_t end = NextSeparator(windowsPath, begin);
    const std::string_view part = windowsPath.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      if (!DropLastElement(current)) {
        keptDotDotAfterName = keptDotDotAfterName || IsName(LastElement(current));
        Append(current, NativeOf(".."));
      }
      seen = false;
      continue;
    }
    const Native element = NativeOf(part);
    const Listing& listing = ListingOf(current);
    std::error_code error;
    // An entry that cannot be looked at (a loop of symbolic links) is there all the same: its
    // reader names the cause.
    if (listing.present.count(part) != 0 || fs::exists(fs::path(current) / element, error) ||
        error) {
      Append(current, element);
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
    Append(current, NativeOf(*found));
  }
  if (current.empty()) {
    current = NativeOf(".");
  }
  std::error_code error;
  if (!seen && !fs::exists(fs::path(current), error) && !error) {
    return std::nullopt;
  }
  if (!IsPlainlyNormal(current) && (kDotDotIsLexical || !keptDotDotAfterName)) {
    return fs::path(current).lexically_normal().native();
  }
  return current;
}

bool PathResolver::DropLastElement(Native& directory) {
  const Native last = LastElement(directory);
  if (!IsName(last)) {
    return false;
  }
  // The parent: what comes before the last element, without the separator unless it is a root
  // ("/", "C:\" on Windows); empty, the working directory, for a single element.
  Native parent = directory.substr(0, directory.size() - last.size());
  if (parent.size() > 1 && parent[parent.size() - 2] != ':') {
    parent.pop_back();
  }
  if (ListingOf(parent).present.count(Utf8OfNative(last)) == 0) {
    return false;
  }
  directory = std::move(parent);
  return true;
}

const PathResolver::Listing& PathResolver::ListingOf(const fs::path::string_type& directory) {
  Shard& shard = shards_[std::hash<Native>{}(directory) % kShards];
  // A listing, once in, never changes or moves: the reference stays good without the lock.
  {
    const std::shared_lock lock(shard.mutex);
    const auto it = shard.listings.find(directory);
    if (it != shard.listings.end()) {
      return it->second;
    }
  }
  // Listed without the lock, so that threads listing other directories do not wait for this
  // one; a listing made by another thread meanwhile is kept and this one dropped. Threads that
  // ask for one directory at once each list it rather than wait for the first: that costs more
  // work but less time.
  Listing listing;
  for (DirectoryEntry& entry :
       ListDirectory(directory.empty() ? fs::path(".") : fs::path(directory))) {
    if (entry.present) {
      listing.present.insert(entry.name);
    }
    listing.names.push_back(std::move(entry.name));
  }
  const std::lock_guard lock(shard.mutex);
  return shard.listings.try_emplace(directory, std::move(listing)).first->second;
}

}  // namespace tessaly::host::files
