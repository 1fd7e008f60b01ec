#pragma once

// The result tree as an indented text outline, one line per node, so that a whole tree can be
// written down and compared as a readable block of text.

#include <string>

#include "search/result_tree.h"

namespace tessaly::search {

// One line per node in tree order, indented by two spaces per level:
//   <kind> "<text>" key=<key> image=<image> [tag=<tag>] [color=<0xBBGGRR>] [expanded]
// kind is told by the tag as the readers of the tree do: summary (a top-level node without a key),
// project, group, component, procedure, hit. The key is left out for a node without one; the tag
// and colour only appear when set. Texts are quoted with \" \\ and control characters escaped.
std::string RenderOutline(const ResultTree& tree);

// The kind of a node: "summary", "project", "group", "component", "procedure", "hit".
std::string NodeKind(const Node& node);

// A colour as written in outlines: "0x" and six hexadecimal digits in the 0xBBGGRR layout.
std::string ColorText(Color color);

}  // namespace tessaly::search
