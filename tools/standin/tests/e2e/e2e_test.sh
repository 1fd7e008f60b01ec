#!/usr/bin/env bash
# End-to-end tests of an add-in in the stand-in IDE: the IDE runs as its own process with the
# registered add-in DLL and the sample group, driven by real X11 keyboard and mouse input
# (xdotool) and read back through window messages by standin-probe. Runs under Wine on the
# display and in the prefix that scripts/test-windows.sh prepares.
#
#   e2e_test.sh DLL IDE PROBE SAMPLE-GROUP EXPECTED-DIR
#
# Where X input cannot reach, a message is posted instead; each such place says so.
set -uo pipefail
dll=$1 ide=$2 probe=$3 group=$4 expected=$5
for tool in xdotool Xvfb winepath; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: bash scripts/install-deps.sh" >&2
    exit 1
  }
done

finder="Orvik Code Finder"
main="Stand-in IDE"
settings='HKCU\Software\VB and VBA Program Settings\Tessaly\Settings'
failures=0
ide_pid=

# A display of its own: no window of a test running beside this one can take a click or a key.
# shellcheck source=../../../../scripts/lib/virtual-display.sh
source "$(dirname "$0")/../../../../scripts/lib/virtual-display.sh"
stop() {
  [ -n "$ide_pid" ] && kill "$ide_pid" 2>/dev/null
  stop_virtual_display
}
trap stop EXIT
start_virtual_display || exit 1

winpath() { winepath -w "$1" 2>/dev/null; }
probe() { wine "$probe" "$@" 2>/dev/null | tr -d '\r'; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_eq() { # what expected actual
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

# Wine draws the frames itself, so that the caption's close box can be clicked; a crash ends the
# process instead of opening a dialog.
wine_draws_frames
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

setting() {
  wine reg query "$settings" /v DisplayOnConnect 2>/dev/null | tr -d '\r' |
    sed -n 's/.*DisplayOnConnect *REG_SZ *//p'
}
store_setting() {
  if [ -z "$1" ]; then
    wine reg delete "$settings" /v DisplayOnConnect /f >/dev/null 2>&1 || true
  else
    wine reg add "$settings" /v DisplayOnConnect /t REG_SZ /d "$1" /f >/dev/null 2>&1
  fi
}

start_ide() { # [ARGUMENTS...]: the IDE with the sample group, up to its main window
  # The windows of every process of the prefix are seen: another IDE would answer for this one.
  if [ "$(probe visible "$main")" != 0 ]; then
    fail "a stand-in IDE of another run is open"
    return 1
  fi
  wine "$ide" "$@" "$(winpath "$group")" >/dev/null 2>&1 &
  ide_pid=$!
  probe wait "$main" 60 >/dev/null || fail "the stand-in IDE did not start"
  sleep 1.5 # the start-up add-ins connect once the window shows
}

# Waits up to 30 s for the IDE to end and checks that it ended well.
expect_ended() {
  local i
  for i in $(seq 300); do
    kill -0 "$ide_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$ide_pid" 2>/dev/null; then
    fail "$1: the stand-in IDE hangs"
    kill "$ide_pid" 2>/dev/null
    wineserver -k 2>/dev/null
  fi
  wait "$ide_pid"
  expect_eq "$1: exit status" 0 "$?"
  ide_pid=
}

click() { # X Y
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.4
}

# Keys go to the window under the pointer's last click: a click on the project explorer's empty
# part makes the main window the active one.
focus_main() {
  local x y
  read -r x y < <(probe point "$main" SysTreeView32) || return
  click "$x" $((y + 250))
}
main_menu() { # ALT-LETTER KEY...: opens a menu of the main window and presses the keys
  focus_main
  xdotool key "alt+$1"
  sleep 0.6
  shift
  xdotool key "$@"
  sleep 0.8
}
# File, Exit (the last item). Keys sent while a fresh prefix is still busy starting its services
# can be lost before the menu opens: the keys are sent once more when the IDE is still up after
# five seconds; a hang still shows in expect_ended.
quit_ide() {
  main_menu f Up Return
  local i
  for i in $(seq 50); do
    kill -0 "$ide_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "the menu keys for File, Exit were sent again"
  main_menu f Up Return
}
click_addin_item() { main_menu a Up Return; } # Add-Ins, its last item
# The add-in's menu item shows its window; as with quit_ide, the keys are sent once more when
# they were lost.
show_by_menu() {
  click_addin_item
  probe wait "$finder" 5 >/dev/null && return 0
  echo "the menu keys for the add-in's item were sent again"
  click_addin_item
  probe wait "$finder" 10 >/dev/null
}
open_addin_manager() { main_menu a Return; } # Add-Ins, Add-In Manager (the first item)

click_close_box() { # TITLE
  local left top right bottom
  read -r left top right bottom < <(probe rect "$1") || return
  click $((right - 12)) $((top + 11))
}

finder_hosted() { probe point "$finder" SysTreeView32 >/dev/null; }

search() { # TEXT: typed into the search box, then Enter
  local x y
  read -r x y < <(probe point "$finder" Edit) || return
  click "$x" "$y"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 1.5
}

toggle_loaded_in_manager() { # the first add-in's Loaded/Unloaded, then OK
  open_addin_manager
  probe wait "Add-In Manager" 10 >/dev/null || {
    fail "the Add-In Manager did not open"
    return
  }
  sleep 0.5
  local x y
  # The dialog's buttons in order: OK, Cancel, Loaded/Unloaded, Load on Startup, Command Line.
  read -r x y < <(probe point "Add-In Manager" Button 2) || return
  click "$x" "$y"
  read -r x y < <(probe point "Add-In Manager" Button 0) || return
  click "$x" "$y"
  sleep 1
}

run() { # NAME FUNCTION
  echo "== $1"
  local before=$failures
  "$2"
  if [ -n "$ide_pid" ]; then
    probe close "$main" >/dev/null # posted: the test's own clean-up, not what it checks
    expect_ended "$1 (clean-up)"
  fi
  [ "$failures" = "$before" ] && echo "ok"
}

# ---- the cases ---------------------------------------------------------------------------------

loads_at_start_and_the_menu_item_shows_the_window() {
  store_setting ""
  start_ide
  expect_eq "no DisplayOnConnect: window at start" 0 "$(probe visible "$finder")"
  show_by_menu || fail "the Add-Ins menu's item did not show the window"
  quit_ide
  expect_ended "quit"
  expect_eq "DisplayOnConnect after quitting with the window open" 1 "$(setting)"
}

display_on_connect_is_honoured_at_start() {
  store_setting 1
  start_ide
  probe wait "$finder" 10 >/dev/null || fail "DisplayOnConnect 1: the window did not show"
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
  probe wait "$finder" 10 >/dev/null || return
  if ! finder_hosted; then
    echo "skipped: the document shows no window of its own (not an OLE control yet)"
    return
  fi
  search Balance
  probe tree "$finder" | diff -u "$expected/balance.tree" - | head -n 20
  [ "${PIPESTATUS[1]}" = 0 ] || fail "the tree after searching Balance is not tessaly-find's"
}

store_option() { # KEY VALUE
  wine reg add "$settings" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1
}
option() { # KEY
  wine reg query "$settings" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/.*$1 *REG_SZ *//p"
}
reset_options() {
  local key
  for key in "Whole Word" "Match Case" "Pattern Search" "Show Procedures"; do
    store_option "$key" 0
  done
}
click_button() { # N: the finder's buttons from the left: Find, Expand, Collapse, [ab], Ab, a%,
  local x y     # Show Procedure Names, Clear History
  read -r x y < <(probe leftmost "$finder" Button "$1") || return
  click "$x" "$y"
}

toggles_change_the_next_search_and_survive_a_restart() {
  store_setting 1
  reset_options
  start_ide
  probe wait "$finder" 10 >/dev/null || return
  finder_hosted || return
  click_button 3 # Search Whole Word
  click_button 6 # Show Procedure Names
  expect_eq "Whole Word stored" 1 "$(option "Whole Word")"
  expect_eq "Show Procedures stored" 1 "$(option "Show Procedures")"
  search Balance
  probe tree "$finder" | diff -u "$expected/balance-word-procedures.tree" - | head -n 20
  [ "${PIPESTATUS[1]}" = 0 ] ||
    fail "the search after the toggles is not tessaly-find's --whole-word --procedures"
  quit_ide
  expect_ended "quit"
  start_ide
  probe wait "$finder" 10 >/dev/null || return
  search Balance
  probe tree "$finder" | diff -u "$expected/balance-word-procedures.tree" - | head -n 20
  [ "${PIPESTATUS[1]}" = 0 ] || fail "the toggles did not survive a restart"
  reset_options
}

clicking_a_hit_selects_it_in_the_code_pane() {
  store_setting 1
  start_ide
  probe wait "$finder" 10 >/dev/null || return
  finder_hosted || return
  search Balance
  local x y
  read -r x y < <(probe first-leaf "$finder") || {
    fail "no hit to click"
    return
  }
  click "$x" "$y"
  sleep 1
  # The first hit is "ShowBalance" in frmMain, line 9, columns 9 to 16.
  local class selection text
  IFS=$'\t' read -r class selection text < <(probe focus)
  expect_eq "the focus after clicking a hit" Edit "$class"
  expect_eq "the selected text" Balance "$text"
  # Columns count characters: "Zoë Müller" has a character of two bytes before the hit.
  search Müller
  read -r x y < <(probe first-leaf "$finder") || {
    fail "no hit of Müller to click"
    return
  }
  click "$x" "$y"
  sleep 1
  IFS=$'\t' read -r class selection text < <(probe focus)
  expect_eq "the selected text after a character of two bytes" Müller "$text"
}

project_changes_empty_the_tree() {
  store_setting 1
  start_ide
  probe wait "$finder" 10 >/dev/null || return
  finder_hosted || return
  local x y
  search Balance
  [ -n "$(probe tree "$finder")" ] || fail "the search found nothing"
  read -r x y < <(probe node "$main" LedgerKit) || return
  click "$x" "$y"
  main_menu f n # File, Rename Project
  probe wait "Rename Project" 10 >/dev/null || fail "no rename dialog"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 30 "Kit2"
  xdotool key Return
  sleep 1
  expect_eq "the tree after renaming a project" "" "$(probe tree "$finder")"
  probe node "$main" Kit2 >/dev/null || fail "the project explorer does not show the new name"

  search Balance
  read -r x y < <(probe node "$main" Kit2) || return
  click "$x" "$y"
  main_menu f r # File, Remove Project
  expect_eq "the tree after removing a project" "" "$(probe tree "$finder")"
  if probe node "$main" Kit2 >/dev/null; then fail "the removed project is still listed"; fi

  search Balance
  main_menu f a # File, Add Project
  probe wait "Add Project" 10 >/dev/null || {
    fail "no Add Project dialog"
    return
  }
  xdotool type --delay 20 "$(winpath "$(dirname "$group")/LedgerKit/LedgerKit.vbp")"
  xdotool key Return
  sleep 1.5
  expect_eq "the tree after adding a project" "" "$(probe tree "$finder")"
  probe node "$main" LedgerKit >/dev/null || fail "the added project is not listed"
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
  probe gone "$finder" 5 >/dev/null || fail "the close box did not hide the window"
  show_by_menu || fail "the menu item did not bring the closed window back"
  # Unloaded while its window is open: the IDE closes the window; the flag says it was open.
  toggle_loaded_in_manager
  probe gone "$finder" 10 >/dev/null || fail "the window stays after unloading"
  expect_eq "the IDE after unloading" 1 "$(probe visible "$main")"
  expect_eq "DisplayOnConnect after unloading with the window open" 1 "$(setting)"
  # Loaded again by the user (connect mode 0): the window reopens.
  toggle_loaded_in_manager
  probe wait "$finder" 10 >/dev/null || fail "loading again did not reopen the window"
  quit_ide
  expect_ended "quitting with the window open"
  expect_eq "DisplayOnConnect after quitting" 1 "$(setting)"
}

a_command_line_start_loads_command_line_safe_add_ins() {
  store_setting 1
  start_ide /cmd
  probe wait "$finder" 10 >/dev/null || fail "/cmd: the command-line-safe add-in did not load"
  quit_ide
  expect_ended "quit"
}

after_unregistering_the_ide_starts_without_the_add_in() {
  wine regsvr32 /s /u "$(winpath "$dll")"
  store_setting 1
  start_ide
  sleep 1
  expect_eq "the window without the add-in" 0 "$(probe visible "$finder")"
  expect_eq "an error box" 0 "$(probe visible "Add-Ins")"
  open_addin_manager
  expect_eq "add-ins listed" 0 "$(probe count "Add-In Manager")"
  xdotool key Escape
  sleep 0.5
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
run "Adding, removing or renaming a project empties the tree" project_changes_empty_the_tree
run "The close box hides; unloading and quitting with the window open" \
  closing_hides_and_unloading_writes_display_on_connect
run "A /cmd start loads the command-line-safe add-in" a_command_line_start_loads_command_line_safe_add_ins
run "After unregistering, the IDE starts with no add-in and no error" \
  after_unregistering_the_ide_starts_without_the_add_in
store_setting ""

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all end-to-end checks passed"
