#pragma once

// Where a hit node of the result tree leads: the found text in its code pane, also after the
// code was edited since the search. The window does the jump (finder/hit_navigation.h), with the
// IDE's drawing locked around SelectHit.

#include <memory>
#include <string_view>

#include "host/ide.h"
#include "search/result_tree.h"

namespace tessaly::search {

// What a click on a node did.
enum class HitJump {
  NotAHit,      // the node is no hit: nothing happened
  Selected,     // the hit's text is selected in its code pane, where it stands now
  CodeChanged,  // the hit's text is gone from where it was: nothing was selected
};

// Where a click on a node leads: for a hit node (tag "Code") the code pane of the hit's component
// and the range to select there. For any other node nothing is asked of the host (NotAHit). The
// project is found by the name in the hit key, the component by the text of the component node
// above the hit.
//
// The code may have changed since the search. The hit's text is the part of its line (the node's
// LineText) between its columns; it is selected where it stands now, looked for in this order:
//   1. at its place: on its line, at its columns;
//   2. its whole line, moved or indented anew, on the nearest line of the same procedure (the
//      lines around its line that ProcOfLine gives the procedure of that line), at the columns
//      its indentation gives;
//   3. elsewhere on its line, nearest its column;
//   4. on the nearest line of the same procedure that holds it, nearest its column.
// A text found in steps 3 and 4 has letters, digits or "_" beside it only where the hit had them,
// so that a whole word is not found inside another. When none holds it, nothing is selected and
// CodeChanged comes back. A hit whose text cannot be told from its node (a node made by hand, a
// hit over several lines) is selected at its stored positions, kept within the module's lines
// and their ends. A selection never reaches past the end of a line.
//
// A failing host call (the component was removed or renamed) travels to the caller as base::Error
// with its description.
struct HitTarget {
  HitJump jump = HitJump::NotAHit;  // Selected: the pane and range are those to select
  std::shared_ptr<host::CodePane> pane;
  host::FindRange range;
};
HitTarget FindHitTarget(Node& node, const std::shared_ptr<host::VBE>& vbe);

// Selects a target's range in its pane: the pane's window is hidden, the range selected, and the
// window given the focus, which shows it again at the front.
void SelectHit(const HitTarget& target);

// How a hit whose code changed is shown: grey, with the note added to the summary line once.
inline constexpr Color kCodeChangedColor = 0x808080;
inline constexpr std::string_view kCodeChangedNote = " The code has changed since the search.";
void MarkCodeChanged(ResultTree& tree, Node& hit);

}  // namespace tessaly::search
