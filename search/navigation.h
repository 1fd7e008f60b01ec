#pragma once

// The jump from a hit node of the result tree to the found text in its code pane.

#include <memory>

#include "host/ide.h"
#include "host/platform.h"
#include "search/result_tree.h"

namespace tessaly::search {

// Handles a click on node: for a hit node (tag "Code") it opens the code pane of the hit's
// component and selects the hit there, with the main window's drawing locked meanwhile; returns
// true. Any other node does nothing and returns false. The project is found by the name in the hit
// key, the component by the text of the component node above the hit. A failing host call (the
// component was removed or renamed, the positions no longer exist) travels to the caller as
// base::Error with its description; the drawing lock is released on every path.
bool NavigateToHit(Node& node, const std::shared_ptr<host::VBE>& vbe, host::Platform& platform);

}  // namespace tessaly::search
