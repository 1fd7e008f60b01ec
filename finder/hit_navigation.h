#pragma once

// The window's jump from a clicked hit node to the found text in its code pane.

#include <memory>

#include "host/ide.h"
#include "host/platform.h"
#include "search/navigation.h"
#include "search/result_tree.h"

namespace tessaly::finder {

// Handles a click on node: for a hit node (tag "Code") it opens the code pane of the hit's
// component and selects the hit's text where it stands now (search::FindHitTarget), with the
// IDE's main window locked against drawing meanwhile. Any other node does nothing, and a hit
// whose text is gone selects nothing (CodeChanged). A failing host call travels to the caller as
// base::Error with its description; the drawing lock is released on every path.
search::HitJump NavigateToHit(search::Node& node, const std::shared_ptr<host::VBE>& vbe,
                              host::Platform& platform);

}  // namespace tessaly::finder
