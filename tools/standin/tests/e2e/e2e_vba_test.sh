#!/usr/bin/env bash
# End-to-end tests of the add-in in the stand-in IDE acting as Office's VBA editor (--vba), with
# the sample workbook: the add-in registered for the editor of the stand-in's bitness, its menu
# item, a search over the workbook's macros, a jump to a hit, documents opened and closed, and
# unloading and quitting with the window open (session.sh says how they run).
#
#   e2e_vba_test.sh DLL IDE PROBE WORKBOOK EXPECTED-DIR ADDINS-KEY
#
# ADDINS-KEY is the editor's key of the stand-in's bitness: Addins (32-bit) or Addins64 (64-bit).
set -uo pipefail
dll=$1 ide=$2 probe=$3 workbook=$4 expected=$5 addins_key=$6
main="Stand-in VBA Editor"
open_files=("$workbook")
ide_options=(--vba)
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

entry="HKCU\\Software\\Microsoft\\VBA\\VBE\\6.0\\$addins_key\\Tessaly.Connect"
load_behavior() {
  wine reg query "$entry" /v LoadBehavior 2>/dev/null | tr -d '\r' |
    sed -n 's/.*LoadBehavior *REG_DWORD *0x//p'
}

# A second copy of the workbook, in a folder of its own: a document of the same file name whose
# project has the same name.
copy_dir=$(mktemp -d)
trap 'rm -rf "$copy_dir"; stop' EXIT
mkdir -p "$copy_dir/Copy"
cp "$workbook" "$copy_dir/Copy/"
copy=$copy_dir/Copy/$(basename "$workbook")

# ---- the cases ---------------------------------------------------------------------------------

registered_for_the_editor_it_loads_at_start_and_the_menu_item_shows_the_window() {
  expect_eq "LoadBehavior under $addins_key" 3 "$(load_behavior)"
  the_menu_item_shows_the_window_and_quitting_stores_it_open
}

a_search_of_the_workbook_fills_tessaly_finds_tree() {
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  search Balance
  expect_tree balance "the tree after searching Balance is not tessaly-find's"
}

clicking_a_hit_brings_its_code_pane_to_the_front() {
  store_setting 1
  start_ide
  await_window "$finder" || return
  search Balance
  click_first_hit || return
  local shown
  # The first hit is in ThisWorkbook, a document module: "' Shows the opening balance ...".
  shown=$(await --is $'Edit\tbalance' selection) ||
    fail "the focus and selection after clicking a hit: expected an Edit with 'balance', got '$shown'"
}

the_code_windows_menu_and_edited_code_in_the_editor() {
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  search Balance
  # The first hit: ThisWorkbook, line 3, "' Shows the opening balance when the workbook opens.";
  # its code window's menu searches the selected word as it stands there.
  click_first_hit || return
  await --is $'Edit\tbalance' selection >/dev/null || fail "the first click selected no hit"
  take_code_window_item || return
  await --is balance text "$finder" Edit >/dev/null ||
    fail "the search box does not hold the selected text"
  await --is "24 hits found." summary "$finder" >/dev/null || fail "the selection was not searched"
  # Line 3 rewritten: the same word nearest in its procedure, on line 5, is selected.
  click_first_hit || return
  await --is $'Edit\tbalance' selection >/dev/null || fail "the hit was not selected again"
  xdotool key Home shift+End
  xdotool type --delay 30 "' nothing here"
  click_first_hit || return
  await --is $'Edit\tbalance' selection >/dev/null ||
    fail "the hit's text on the next line of its procedure was not selected"
  # Line 5 rewritten too: the hit is gone.
  xdotool key Home shift+End
  xdotool type --delay 30 "x = 1"
  click_first_hit || return
  await --has "The code has changed since the search." summary "$finder" >/dev/null ||
    fail "the summary line does not say that the code changed"
}

documents_opened_and_closed_empty_the_tree() {
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  local x y tree copy_name
  search Balance
  [ -n "$(probe tree "$finder")" ] || fail "the search found nothing"
  main_menu f a # File, Add Project: the second workbook
  await_window "Add Project" || {
    fail "no Add Project dialog"
    return
  }
  await_front "Add Project"
  xdotool type --delay 20 "$(winpath "$copy")"
  xdotool key Return
  copy_name="LedgerBook ($(winpath "$copy"))"
  await node "$main" "$copy_name" >/dev/null || fail "the opened workbook is not listed"
  await --is "" tree "$finder" >/dev/null || fail "the tree after opening a document is not empty"

  # Two projects of one name, told apart by their documents.
  search Balance
  tree=$(probe tree "$finder")
  expect_eq "the summary of both workbooks" "48 hits found."$'\t'"Info" "$(echo "$tree" | head -n 1)"
  echo "$tree" | grep -qxF "LedgerBook (Ledger.xlsm)"$'\t'"DocObject" ||
    fail "the first workbook's project is not in the tree"
  echo "$tree" | grep -qxF "$copy_name"$'\t'"DocObject" ||
    fail "the second workbook's project is not in the tree as '$copy_name'"

  read -r x y < <(probe node "$main" "$copy_name") || return
  click "$x" "$y"
  main_menu f r # File, Remove Project: the document is closed
  await --not node "$main" "$copy_name" >/dev/null || fail "the closed workbook is still listed"
  await --is "" tree "$finder" >/dev/null || fail "the tree after closing a document is not empty"

  search Balance
  rename_project "LedgerBook (Ledger.xlsm)" Book2
}

unloading_and_quitting_with_the_window_open_leave_nothing_behind() {
  store_setting ""
  start_ide
  show_by_menu || {
    fail "the Add-Ins menu's item did not show the window"
    return
  }
  search Bal # a search done, the window open
  toggle_loaded_in_manager
  await_gone "$finder" || fail "the window stays after unloading"
  expect_eq "the editor after unloading" 1 "$(probe visible "$main")"
  expect_eventually "DisplayOnConnect after unloading with the window open" 1 setting
  expect_eq "LoadBehavior after unloading: at start-up, not loaded" 2 "$(load_behavior)"
  toggle_loaded_in_manager
  await_window "$finder" || fail "loading again did not reopen the window"
  expect_eq "LoadBehavior after loading again" 3 "$(load_behavior)"
  search Balance
  quit_ide
  expect_ended "quitting with the window open"
  expect_eq "DisplayOnConnect after quitting" 1 "$(setting)"
}

# ---- the run -----------------------------------------------------------------------------------

reset_options
wine regsvr32 /s "$(winpath "$dll")" || {
  echo "regsvr32 failed" >&2
  exit 1
}
run "Registered for the VBA editor, the add-in loads at start; its menu item shows the window" \
  registered_for_the_editor_it_loads_at_start_and_the_menu_item_shows_the_window
run "A search of the workbook fills tessaly-find's tree" a_search_of_the_workbook_fills_tessaly_finds_tree
run "Clicking a hit brings its code pane to the front with the hit selected" \
  clicking_a_hit_brings_its_code_pane_to_the_front
run "The code window's menu searches; a hit is found again after edits, or marked when gone" \
  the_code_windows_menu_and_edited_code_in_the_editor
run "Opening and closing documents empties the tree; two projects of one name are told apart" \
  documents_opened_and_closed_empty_the_tree
run "Unloading and quitting with the window open" \
  unloading_and_quitting_with_the_window_open_leave_nothing_behind
finish
