#pragma once

#include <ostream>

#include "search/result_tree.h"
#include "tools/find/found_hits.h"
#include "tools/find/hit_places.h"

namespace tessaly::tools {

// One line a hit, as grep's --vimgrep and the quickfix lists of editors read it:
// "path:line:column:text", with the file's line, the column in characters and the hit's text.
void WriteVimgrep(const FoundHits& found, HitLocator& locator, std::ostream& out);
// The line of one hit.
void WriteVimgrepLine(const search::Node& hit, HitLocator& locator, std::ostream& out);

// "Project/Component: N" for each component with a hit, then "Total: N".
void WriteCounts(const FoundHits& found, std::ostream& out);

// The path of each component file with a hit, once, in the tree's order.
void WriteFilesWithMatches(const FoundHits& found, HitLocator& locator, std::ostream& out);

// How the text output looks on a terminal.
struct TreeLook {
  bool color = false;   // ANSI colours for the levels, the positions and the matched text
  int linesBefore = 0;  // lines of code shown before and after each hit
  int linesAfter = 0;
};

// The tree as WriteTree prints it, with colours and context lines. A context line is printed at
// its hit's depth as "line- text", the whole line of code; a line is printed once.
void WriteStyledTree(const FoundHits& found, const TreeLook& look, HitLocator& locator,
                     std::ostream& out);

}  // namespace tessaly::tools
