#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/document_loader.h"
#include "host/files/source_lines.h"
#include "host/memory/model.h"
#include "search/keys.h"
#include "search/result_tree.h"
#include "tools/find/found_hits.h"

namespace tessaly::tools {

// Whether a node is a hit: of the code, or of a form description.
bool IsHitNode(const search::Node& node);
bool IsDesignerHit(const search::Node& node);

// Calls visit(hit) for every hit node at and after `node` and below them, in the tree's order.
template <typename Visit>
void ForEachHit(const search::Node* node, const Visit& visit) {
  for (; node != nullptr; node = node->Next()) {
    if (IsHitNode(*node)) {
      visit(*node);
    }
    ForEachHit(node->Child(), visit);
  }
}

// A hit of the result tree with the place of its match in the component's file.
struct HitPlace {
  search::HitKeyFields key;      // project, component and the match as the pane has it
  std::string path;              // the file, relative to the working directory when it can be
                                 // (for a module of an Office document, the document); empty
                                 // when the component was not read from a file
  std::int32_t fileLine = 0;     // the file lines of the match's start and end; the columns
  std::int32_t fileEndLine = 0;  // are the pane's, a line's text being the same in both
  bool linesInFile = true;       // false in a document, whose modules are no text files: the
                                 // lines are then the module's
};

// Finds the files of the hits of a search. Hits come component by component, so the last
// component looked up is kept.
class HitLocator {
 public:
  HitLocator(const FoundHits& found, const host::files::ComponentSources& sources,
             const std::vector<host::files::LoadedDocument>& documents,
             std::filesystem::path workingDirectory);

  HitPlace Locate(const search::Node& hit);
  // The in-memory component of a hit, or nullptr.
  host::memory::MemoryComponent* Component(const search::Node& hit);
  // The path to show for a file: relative to the working directory when it lies inside it.
  std::string DisplayPath(const std::filesystem::path& file) const;

 private:
  // Looks up the component of a hit when it is another than the last one's.
  void LookUp(const search::Node& hit);

  const FoundHits& found_;
  const host::files::ComponentSources& sources_;
  const std::vector<host::files::LoadedDocument>& documents_;
  std::filesystem::path workingDirectory_;
  const FoundComponent* last_ = nullptr;
  const host::files::ComponentSource* lastSource_ = nullptr;
  std::string lastPath_;
};

}  // namespace tessaly::tools
