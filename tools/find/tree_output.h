#pragma once

#include <ostream>

#include "search/result_tree.h"
#include "tools/find/found_hits.h"
#include "tools/find/hit_places.h"

namespace tessaly::tools {

// The result tree as the tool window shows it, one node a line, indented two spaces a level;
// a hit line starts with its line and column ("12:5: "), the position the window selects.
void WriteTree(const FoundHits& found, std::ostream& out);

// The whole result tree as JSON: {"summary": ..., "hits": N, "nodes": [...]}, each node with
// kind, key, text, image, tag, color (0xBBGGRR text or null) and children; a hit node also
// with its four positions as the search reported them, and where the match stands in its file:
// "path", "fileLine", "fileColumn", "fileEndLine", "fileEndColumn" (null when not read from a
// file; the columns, in characters, are the pane's, the line's text being the same).
void WriteJson(const FoundHits& found, HitLocator& locator, std::ostream& out);

// The number of hit nodes in the tree.
long long CountHits(const search::ResultTree& tree);

}  // namespace tessaly::tools
