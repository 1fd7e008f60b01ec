#pragma once

// The two sides the window tests compare, in one form: a line per item of a tree view window, or
// per node of a result tree, indented two spaces a level, with its text, its picture index in
// brackets and " expanded" when it is.

#include <cstddef>
#include <string>

// clang-format off
#include "com/win.h"
#include <commctrl.h>
// clang-format on

#include "com/unicode.h"
#include "finder/controls.h"
#include "search/result_tree.h"

namespace tessaly::finder::win32::testing {

namespace detail {

inline std::string Indent(int depth) {
  return std::string(static_cast<std::size_t>(depth) * 2, ' ');
}

inline void OutlineItems(HWND tree, HTREEITEM item, int depth, std::string& out) {
  for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t text[1024] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE | TVIF_HANDLE;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = 1024;
    query.stateMask = TVIS_EXPANDED;
    TreeView_GetItem(tree, &query);
    // A callback text comes back as the tree's pointer: the text is the buffer's then.
    const wchar_t* shown = query.pszText == LPSTR_TEXTCALLBACKW ? text : query.pszText;
    out += Indent(depth) + com::Narrow(shown) + " [" + std::to_string(query.iImage) + "]" +
           ((query.state & TVIS_EXPANDED) != 0 ? " expanded" : "") + "\n";
    OutlineItems(tree, TreeView_GetChild(tree, item), depth + 1, out);
  }
}

inline void OutlineNodes(const search::Node* node, const ImageList& images, int depth,
                         std::string& out) {
  for (; node != nullptr; node = node->Next()) {
    out += Indent(depth) + std::string(node->Text()) + " [" +
           std::to_string(images.IndexOf(node->Image()) - 1) + "]" +
           (node->Expanded() ? " expanded" : "") + "\n";
    OutlineNodes(node->Child(), images, depth + 1, out);
  }
}

}  // namespace detail

// What a tree view window shows.
inline std::string TreeWindowOutline(HWND tree) {
  std::string out;
  detail::OutlineItems(tree, TreeView_GetRoot(tree), 0, out);
  return out;
}

// What a result tree holds, its pictures as indices into the images the window was given.
inline std::string ResultTreeOutline(const search::ResultTree& tree, const ImageList& images) {
  std::string out;
  detail::OutlineNodes(tree.Root(), images, 0, out);
  return out;
}

}  // namespace tessaly::finder::win32::testing
