#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace tessaly::host::memory {
class MemoryComponent;
}

namespace tessaly::host::files {

// Which line of its file each line of a module's code is. The code pane hides the file's header
// and the module's Attribute lines before the code, and the member Attribute lines inside it;
// all that is kept is the first code line's place and where inside the code lines were hidden.
class SourceLines {
 public:
  SourceLines() = default;
  // `firstLine`: the file line of pane line 1. `hiddenBefore`: for every hidden line inside the
  // code, in file order, the pane line that follows it.
  SourceLines(std::int32_t firstLine, std::vector<std::int32_t> hiddenBefore);

  // The file line of a pane line (1-based).
  std::int32_t FileLine(std::int32_t paneLine) const;

 private:
  std::int32_t firstLine_ = 1;
  std::vector<std::int32_t> hiddenBefore_;
};

// The file that a component's code was read from: its path as reached from the path given to
// the loader, held as its native string, since a std::filesystem::path would keep each of its
// elements apart too, for each of thousands of components.
struct ComponentSource {
  std::filesystem::path::string_type file;
  SourceLines lines;
};

// The source of every component a loader read code for.
class ComponentSources {
 public:
  void Add(const memory::MemoryComponent* component, ComponentSource source);
  // Makes room for `more` sources to come. The room at least doubles when it grows, so that
  // making room project after project costs no more than the sources themselves.
  void Reserve(std::size_t more);
  // The component's source, or nullptr when it has none (no code, or not loaded from a file).
  const ComponentSource* Find(const memory::MemoryComponent* component) const;

 private:
  std::unordered_map<const memory::MemoryComponent*, ComponentSource> sources_;
};

}  // namespace tessaly::host::files
