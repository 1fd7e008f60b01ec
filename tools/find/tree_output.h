#pragma once

#include <string>

#include "search/result_tree.h"

namespace tessaly::tools {

// The result tree as the tool window shows it, one node a line, indented two spaces a level;
// a hit line starts with its line and column ("12:5: "), the position the window selects.
std::string RenderTree(const search::ResultTree& tree);

// The whole result tree as JSON: {"summary": ..., "hits": N, "nodes": [...]}, each node with
// kind, key, text, image, tag, color (0xBBGGRR text or null) and children; a hit node also
// with its four positions as the search reported them.
std::string RenderJson(const search::ResultTree& tree);

// The number of hit nodes in the tree.
long long CountHits(const search::ResultTree& tree);

}  // namespace tessaly::tools
