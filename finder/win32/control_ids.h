#pragma once

// The child-window identifiers of the finder's native view, by control; a container or a test
// finds a control with GetDlgItem(view, id).

namespace tessaly::finder::win32 {

enum ControlId : int {
  kIdTreeView1 = 100,
  kIdSearch = 101,
  kIdCombo1 = 102,
  kIdWholeWord = 103,
  kIdMatchCase = 104,
  kIdPatternSearch = 105,
  kIdShowProcedures = 106,
  kIdClearHistory = 107,
  kIdExpand = 108,
  kIdCollapse = 109,
};

// The commands of the result tree's context menu: kIdTreeMenu plus the command's place in
// kTreeMenu (finder/tree_menu.h), sent to the view as WM_COMMAND.
inline constexpr int kIdTreeMenu = 200;

// The window class of the view itself.
inline constexpr const wchar_t* kViewClassName = L"TessalyFinderView";

}  // namespace tessaly::finder::win32
