#pragma once

// What "Find with Orvik Code Finder" in the code window's context menu searches for.

#include <string>

#include "host/ide.h"

namespace tessaly::addin {

// The text selected in the pane (of a selection over several lines, its part on the first line),
// or, with nothing selected, the word at the caret: the letters, digits and "_" around it, or
// those right before it when the caret stands after a word. Empty when the caret touches no word.
// A failing host call travels to the caller as base::Error.
std::string SearchTextOf(host::CodePane& pane);

}  // namespace tessaly::addin
