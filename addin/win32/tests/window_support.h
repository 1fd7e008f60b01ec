#pragma once

// What the tests of the hosted finder window share: the sample project group in an in-memory IDE,
// the result tree written as an outline both from the portable model and read back from the
// native tree view, a message loop that offers keys to the active object first, and the view's
// controls.

#include <memory>
#include <string>

#include "com/handles.h"
#include "finder/controls.h"
#include "host/memory/ide.h"

namespace tessaly::addin::win32::testing {

// The sample group of examples/ (Sample.vbg) loaded into an in-memory IDE.
std::shared_ptr<host::memory::MemoryVbe> SampleIde();

// One line per node in display order: two blanks of indent a level, the text, the picture's
// image-list index in brackets, and " expanded" for an expanded node.
std::string ModelOutline(const search::ResultTree& tree, const finder::ImageList& images);
std::string TreeViewOutline(HWND tree);

// The tree the portable finder document shows after a search for text over the sample group.
std::string PortableSearchOutline(const std::string& text);

// The tree item whose text is text, searched in display order; nullptr when none.
HTREEITEM FindTreeItem(HWND tree, const std::wstring& text);

// Runs the thread's messages until none is left. While `active` is set, a key message goes to
// its TranslateAccelerator first, as an OLE container's loop does; nothing else pre-translates.
void PumpMessages(IOleInPlaceActiveObject* active = nullptr);

// Sends a key press (WM_KEYDOWN, then WM_KEYUP) to the focused window through the queue.
void PressKey(UINT key, IOleInPlaceActiveObject* active, bool shift = false);
// Types characters into the focused window (WM_CHAR through the queue).
void TypeText(const std::wstring& text, IOleInPlaceActiveObject* active);
// Clicks the middle of a tree item's label with the left mouse button.
void ClickTreeItem(HWND tree, HTREEITEM item, IOleInPlaceActiveObject* active);

// The finder view in a window (found below it), and one of its controls.
HWND FindView(HWND ancestor);
HWND Control(HWND view, int id);

}  // namespace tessaly::addin::win32::testing
