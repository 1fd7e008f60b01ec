#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/memory/ide.h"
#include "search/result_tree.h"

namespace tessaly::tools {

// A hit that the tool window's search does not make, shown before a component's code hits.
struct ExtraHit {
  std::string key;
  std::shared_ptr<const std::string> text;  // one for the hits on one line, kept once
  std::string image;
  std::string tag;
};

// Which hit nodes of a tree are kept.
using HitTest = std::function<bool(const search::Node& hit)>;
// The extra hits of a component.
using ExtraHits = std::function<std::vector<ExtraHit>(host::memory::MemoryProject&,
                                                      host::memory::MemoryComponent&)>;

// Copies the hits of `from` that `keep` takes, and the extra hits, into the empty tree `to`,
// with the project, group, component and procedure nodes above them as the search makes them
// (in the host's order; a node without a hit below it is left out) and the summary node first.
// Returns the number of hits in `to`.
std::int32_t CopyHits(search::ResultTree& from, host::memory::MemoryVbe& vbe, const HitTest& keep,
                      const ExtraHits& extras, search::ResultTree& to);

}  // namespace tessaly::tools
