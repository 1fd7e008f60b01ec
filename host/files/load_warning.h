#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaly::host::files {

// Something wrong with a file that the loading went past: a missing or unreadable file, a file
// that is not what its extension says, a duplicate name, text the code page does not define.
// The same problem met again in the same file (a line repeated many times) is one warning with
// a count.
struct LoadWarning {
  std::string file;       // the project or group file that names the path, or the file itself
  std::int32_t line = 0;  // its first line with the problem, 0 when it is about the whole file
  std::string message;    // names the path as written where there is one
  std::size_t count = 1;  // how many times it was met

  // "file:line: message", or "file: message" without a line, with " (N times)" after it when
  // it was met more than once; control characters written out (EscapeControls).
  std::string Text() const;
};

// A file given to Load that cannot be read at all, or is neither a project, a group nor an
// Office document whose macros can be read.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tessaly::host::files
