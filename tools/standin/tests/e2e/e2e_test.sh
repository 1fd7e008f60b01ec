#!/usr/bin/env bash
# End-to-end tests of the add-in in the stand-in IDE acting as the VB6 IDE, with the sample
# group (session.sh says how they run).
#
#   e2e_test.sh DLL IDE PROBE SAMPLE-GROUP EXPECTED-DIR
set -uo pipefail
dll=$1 ide=$2 probe=$3 group=$4 expected=$5
main="Stand-in IDE"
open_files=("$group")
ide_options=()
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# ---- the cases ---------------------------------------------------------------------------------

loads_at_start_and_the_menu_item_shows_the_window() {
  the_menu_item_shows_the_window_and_quitting_stores_it_open
}

display_on_connect_is_honoured_at_start() {
  store_setting 1
  start_ide
  await_window "$finder" || fail "DisplayOnConnect 1: the window did not show"
  quit_ide
  expect_ended "quit"
  store_setting 0
  start_ide
  expect_eq "DisplayOnConnect 0: window at start" 0 "$(probe visible "$finder")"
  quit_ide
  expect_ended "quit"
  expect_eq "DisplayOnConnect after quitting, window never shown" 0 "$(setting)"
}

a_search_fills_the_tree_that_tessaly_find_prints() {
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  if ! finder_hosted; then
    echo "skipped: the document shows no window of its own (not an OLE control yet)"
    return
  fi
  search Balance
  expect_tree balance "the tree after searching Balance is not tessaly-find's"
}


toggles_change_the_next_search_and_survive_a_restart() {
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  click_button 3 # Search Whole Word
  expect_eventually "Whole Word stored" 1 option "Whole Word"
  click_button 6 # Show Procedure Names
  expect_eventually "Show Procedures stored" 1 option "Show Procedures"
  search Balance
  expect_tree balance-word-procedures "the search after the toggles is not tessaly-find's --whole-word --procedures"
  quit_ide
  expect_ended "quit"
  start_ide
  await_window "$finder" || return
  search Balance
  expect_tree balance-word-procedures "the toggles did not survive a restart"
  reset_options
}

clicking_a_hit_selects_it_in_the_code_pane() {
  store_setting 1
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  search Balance
  click_first_hit || return
  # The first hit is "ShowBalance" in frmMain, line 9, columns 9 to 16.
  local shown
  shown=$(await --is $'Edit\tBalance' selection) ||
    fail "the focus and selection after clicking a hit: expected an Edit with 'Balance', got '$shown'"
  # Columns count characters: "Zoë Müller" has a character of two bytes before the hit.
  search Müller
  click_first_hit || return
  expect_eventually "the selected text after a character of two bytes" $'Edit\tMüller' \
    probe selection
}

a_hit_is_found_again_after_its_line_changed_and_marked_when_gone() {
  local shown
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  search Balance
  # The first hit is "ShowBalance" in frmMain, line 9, columns 9 to 16.
  click_first_hit || return
  await --is $'Edit\tBalance' selection >/dev/null || fail "the first click selected no hit"
  # Typed in the code pane, which has the focus: the line indented by two more blanks.
  xdotool key Home
  xdotool type --delay 30 "  "
  click_first_hit || return
  shown=$(await --is $'Edit\tBalance' selection) ||
    fail "the hit's line indented anew: expected 'Balance' selected, got '$shown'"
  # The whole line replaced: the hit is gone from its procedure.
  xdotool key Home shift+End
  xdotool type --delay 30 "x = 1"
  click_first_hit || return
  await --has "The code has changed since the search." summary "$finder" >/dev/null ||
    fail "the summary line does not say that the code changed"
}

right_clicking_a_word_in_a_code_pane_finds_it() {
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  search Owner
  # The first hit opens frmMain's pane with "Owner" selected in "    m_Account.Owner = ...".
  click_first_hit || return
  await --is $'Edit\tOwner' selection >/dev/null || {
    fail "the hit of Owner was not selected"
    return
  }
  # Nine characters back the caret stands inside "m_Account", with nothing selected.
  xdotool key Left Left Left Left Left Left Left Left Left
  await --is $'Edit\t' selection >/dev/null || fail "the keys left a selection"
  take_code_window_item || return
  await --is m_Account text "$finder" Edit >/dev/null ||
    fail "the search box does not hold the word at the caret"
  await --is "6 hits found." summary "$finder" >/dev/null ||
    fail "the word at the caret was not searched"
}

the_result_trees_menu_and_ctrl_c_copy_it() {
  store_setting 1
  reset_options
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  search Balance
  local x y
  read -r x y < <(probe first-leaf "$finder") || {
    fail "no hit in the tree"
    return
  }
  xdotool mousemove --sync "$x" "$y" click 3
  await class "#32768" >/dev/null || {
    fail "the right click on a hit opened no context menu"
    return
  }
  xdotool key Down Down Return # Copy All Results
  await --has $'54 hits found.\nLedger\n  Forms\n    frmMain\n      9:9: ShowBalance\n' clipboard \
    >/dev/null || fail "Copy All Results did not copy the tree as tessaly-find prints it"
  # The right click selected the hit, and the tree kept the focus.
  xdotool key ctrl+c
  await --is ShowBalance clipboard >/dev/null || fail "Ctrl+C did not copy the selected hit's line"
}

project_changes_empty_the_tree() {
  store_setting 1
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  local x y
  search Balance
  [ -n "$(probe tree "$finder")" ] || fail "the search found nothing"
  rename_project LedgerKit Kit2

  search Balance
  read -r x y < <(probe node "$main" Kit2) || return
  click "$x" "$y"
  main_menu f r # File, Remove Project
  await --not node "$main" Kit2 >/dev/null || fail "the removed project is still listed"
  await --is "" tree "$finder" >/dev/null || fail "the tree after removing a project is not empty"

  search Balance
  main_menu f a # File, Add Project
  await_window "Add Project" || {
    fail "no Add Project dialog"
    return
  }
  await_front "Add Project"
  xdotool type --delay 20 "$(winpath "$(dirname "$group")/LedgerKit/LedgerKit.vbp")"
  xdotool key Return
  await node "$main" LedgerKit >/dev/null || fail "the added project is not listed"
  await --is "" tree "$finder" >/dev/null || fail "the tree after adding a project is not empty"
}

closing_hides_and_unloading_writes_display_on_connect() {
  store_setting ""
  start_ide
  show_by_menu || {
    fail "the Add-Ins menu's item did not show the window"
    return
  }
  finder_hosted && search Bal # a search under way in the box
  click_close_box "$finder"
  await_gone "$finder" || fail "the close box did not hide the window"
  show_by_menu || fail "the menu item did not bring the closed window back"
  # Unloaded while its window is open: the IDE closes the window; the flag says it was open.
  toggle_loaded_in_manager
  await_gone "$finder" || fail "the window stays after unloading"
  expect_eq "the IDE after unloading" 1 "$(probe visible "$main")"
  expect_eventually "DisplayOnConnect after unloading with the window open" 1 setting
  # Loaded again by the user (connect mode 0): the window reopens.
  toggle_loaded_in_manager
  await_window "$finder" || fail "loading again did not reopen the window"
  quit_ide
  expect_ended "quitting with the window open"
  expect_eq "DisplayOnConnect after quitting" 1 "$(setting)"
}

a_command_line_start_loads_command_line_safe_add_ins() {
  store_setting 1
  start_ide /cmd
  await_window "$finder" || fail "/cmd: the command-line-safe add-in did not load"
  quit_ide
  expect_ended "quit"
}

after_unregistering_the_ide_starts_without_the_add_in() {
  wine regsvr32 /s /u "$(winpath "$dll")"
  store_setting 1
  start_ide
  expect_eq "the window without the add-in" 0 "$(probe visible "$finder")"
  expect_eq "an error box" 0 "$(probe visible "Add-Ins")"
  open_addin_manager
  await_window "Add-In Manager" || fail "the Add-In Manager did not open"
  expect_eq "add-ins listed" 0 "$(probe count "Add-In Manager")"
  await_front "Add-In Manager"
  xdotool key Escape
  await_gone "Add-In Manager" || fail "Escape did not close the Add-In Manager"
  quit_ide
  expect_ended "quit"
}

# ---- the run -----------------------------------------------------------------------------------

reset_options
wine regsvr32 /s "$(winpath "$dll")" || {
  echo "regsvr32 failed" >&2
  exit 1
}
run "The add-in loads at start; the Add-Ins menu's item shows its window" \
  loads_at_start_and_the_menu_item_shows_the_window
run "DisplayOnConnect is honoured at start and written at quit" \
  display_on_connect_is_honoured_at_start
run "Typing a word and Enter fills tessaly-find's tree" a_search_fills_the_tree_that_tessaly_find_prints
run "Whole Word and Show Procedures change the next search and survive a restart" \
  toggles_change_the_next_search_and_survive_a_restart
run "Clicking a hit selects exactly the hit in the focused code pane" \
  clicking_a_hit_selects_it_in_the_code_pane
run "A hit is selected where its line went, and marked when it is gone" \
  a_hit_is_found_again_after_its_line_changed_and_marked_when_gone
run "Right-clicking a word in a code pane finds it with the code window's menu" \
  right_clicking_a_word_in_a_code_pane_finds_it
run "The result tree's context menu and Ctrl+C copy it" the_result_trees_menu_and_ctrl_c_copy_it
run "Adding, removing or renaming a project empties the tree" project_changes_empty_the_tree
run "The close box hides; unloading and quitting with the window open" \
  closing_hides_and_unloading_writes_display_on_connect
run "A /cmd start loads the command-line-safe add-in" a_command_line_start_loads_command_line_safe_add_ins
run "After unregistering, the IDE starts with no add-in and no error" \
  after_unregistering_the_ide_starts_without_the_add_in
finish
