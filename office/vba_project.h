#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/project_stream.h"

namespace tessaly::office {

// The streams of a VBA project, as the reader of its container finds them: the PROJECT stream
// beside the VBA storage, and the streams inside that storage (dir and one per module). A
// stream that is present but cannot be read throws FormatError.
class ProjectStorage {
 public:
  virtual ~ProjectStorage() = default;
  // The PROJECT stream, or none when it is absent.
  virtual std::optional<std::string> ProjectStream() = 0;
  // A stream of the VBA storage by its name (UTF-8), or none when it is absent.
  virtual std::optional<std::string> VbaStream(std::string_view name) = 0;
};

struct VbaModule {
  std::string streamName;  // its stream in the VBA storage (UTF-8)
  std::string dirName;     // MODULENAME, in the project's code page
  ModuleKind kind = ModuleKind::Standard;
  std::string source;  // the source text as stored, attribute lines and all, in the code page
};

// Something wrong inside a project that the reading went past.
struct VbaProblem {
  std::string module;  // the module's stream name, empty when the problem is the project's
  std::string message;
};

struct VbaProject {
  std::string name;  // PROJECTNAME, in the code page
  std::uint16_t codePage = 1252;
  std::vector<VbaModule> modules;  // in the dir stream's order
  std::vector<VbaProblem> problems;
  bool lockedForViewing = false;  // as the PROJECT stream says (ProjectStream)
};

// The most bytes the dir stream of a project decompresses to, and the most that its modules'
// sources decompress to together: the size of the largest document read.
inline constexpr std::size_t kMostDecompressedProject = std::size_t{1} << 30;

// Reads a project: its dir stream for the name, the code page and the modules; the PROJECT
// stream for the kind of each non-procedural module (a document module, a form or a class; one
// the PROJECT stream does not name is taken for a class module); each module's source from its
// stream at the offset the dir stream gives, each stream read and decompressed once, each
// source kept in no more memory than it takes. A module whose stream is missing, whose source
// is not there (only its compiled form) or cannot be decompressed, whose stream an earlier
// module names already, or whose source would take the sources past `mostDecompressed` is
// left out with a problem, as are the modules after a malformed dir record. Throws
// FormatError when the dir stream is missing or cannot be decompressed (within
// `mostDecompressed`), since nothing of the project can be found then.
VbaProject ReadVbaProject(ProjectStorage& storage,
                          std::size_t mostDecompressed = kMostDecompressedProject);

}  // namespace tessaly::office
