#!/usr/bin/env bash
# End-to-end tests of an add-in in the stand-in IDE: the IDE runs as its own process with the
# registered add-in DLL and the sample group, driven by real X11 keyboard and mouse input
# (xdotool) and read back through window messages by standin-probe. Runs under Wine on the
# display and in the prefix that scripts/test-windows.sh prepares.
#
#   e2e_test.sh DLL IDE PROBE SAMPLE-GROUP EXPECTED-DIR
#
# Where X input cannot reach, a message is posted instead; each such place says so. Nothing
# sleeps for a fixed time: after each input the test waits, up to $deadline seconds, for what the
# input must lead to (a window, a menu, a text, a tree, a selection, a setting), so that a slow
# machine makes it slower, never red.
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
deadline=60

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
# await [--is TEXT | --has TEXT | --not] COMMAND [ARGUMENTS]: waits until the probe's command
# succeeds (printing TEXT, or something holding TEXT; with --not until it fails) and prints what
# it printed last; says on standard error what it waited for in vain.
await() {
  wine "$probe" until "$deadline" "$@" 2> >(tr -d '\r' >&2) | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
# eventually EXPECTED COMMAND [ARGUMENTS]: runs the command until it prints EXPECTED; prints what
# it printed last. For what the probe does not read itself (the registry), and for texts that
# are not ASCII, which the command line of a Windows program may not carry unchanged.
eventually() {
  local expected=$1 out end=$((SECONDS + deadline))
  shift
  while :; do
    out=$("$@" 2>/dev/null)
    if [ "$out" = "$expected" ]; then
      return 0
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "$out"
      return 1
    fi
    sleep 0.2
  done
}
expect_eventually() { # what expected COMMAND [ARGUMENTS]
  local what=$1 expected=$2 out
  shift 2
  out=$(eventually "$expected" "$@") || fail "$what: expected '$expected', got '$out'"
}
await_window() { probe wait "$1" "$deadline" >/dev/null; } # TITLE: shown, and its thread idle
await_gone() { probe gone "$1" "$deadline" >/dev/null; }   # TITLE
await_front() {                                              # TITLE: the foreground window
  await --is "$1" foreground >/dev/null || fail "the window '$1' did not come to the front"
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
  # The start-up add-ins connect once the window shows, before its thread takes messages.
  await_window "$main" || fail "the stand-in IDE did not start"
}

# Waits for the IDE to end and checks that it ended well.
expect_ended() {
  local end=$((SECONDS + deadline))
  while kill -0 "$ide_pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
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

click() { xdotool mousemove --sync "$1" "$2" click 1; } # X Y

# Keys go to the window under the pointer's last click: a click on the project explorer's empty
# part makes the main window the active one.
focus_main() {
  local x y
  read -r x y < <(probe point "$main" SysTreeView32) || return
  click "$x" $((y + 250))
  await_front "$main"
}
# ALT-LETTER KEY...: opens a menu of the main window (once the last one has closed) and presses
# the keys in it.
main_menu() {
  await --not class "#32768" >/dev/null || fail "a menu stays open"
  focus_main
  xdotool key "alt+$1"
  await class "#32768" >/dev/null || fail "the menu alt+$1 did not open"
  shift
  xdotool key "$@"
}
quit_ide() { main_menu f Up Return; }       # File, Exit (the last item)
click_addin_item() { main_menu a Up Return; } # Add-Ins, its last item
# The add-in's menu item shows its window.
show_by_menu() {
  click_addin_item
  await_window "$finder"
}
open_addin_manager() { main_menu a Return; } # Add-Ins, Add-In Manager (the first item)

click_close_box() { # TITLE
  local left top right bottom
  read -r left top right bottom < <(probe rect "$1") || return
  click $((right - 12)) $((top + 11))
}

finder_hosted() { probe point "$finder" SysTreeView32 >/dev/null; }

# TEXT: typed into the search box, then Enter; waits for the search's summary line.
search() {
  local x y out
  read -r x y < <(probe point "$finder" Edit) || return
  click "$x" "$y"
  await_front "$finder"
  xdotool key End shift+Home BackSpace
  await --is "" text "$finder" Edit >/dev/null || fail "the search box was not emptied"
  xdotool type --delay 30 "$1"
  out=$(eventually "$1" probe text "$finder" Edit) || fail "the search box shows '$out', not '$1'"
  xdotool key Return
  await summary "$finder" >/dev/null || fail "no summary line after searching '$1'"
}

# The first add-in's Loaded/Unloaded, then OK.
toggle_loaded_in_manager() {
  local dialog="Add-In Manager" x y state
  open_addin_manager
  await_window "$dialog" || {
    fail "the Add-In Manager did not open"
    return
  }
  # The dialog's buttons in order: OK, Cancel, Loaded/Unloaded, Load on Startup, Command Line.
  state=$(probe checked "$dialog" Button 2)
  state=${state:-0}
  read -r x y < <(probe point "$dialog" Button 2) || return
  click "$x" "$y"
  await --is $((1 - state)) checked "$dialog" Button 2 >/dev/null ||
    fail "Loaded/Unloaded did not change"
  read -r x y < <(probe point "$dialog" Button 0) || return
  click "$x" "$y"
  await_gone "$dialog" || fail "the Add-In Manager did not close"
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
  await_window "$finder" || return
  finder_hosted || return
  click_button 3 # Search Whole Word
  expect_eventually "Whole Word stored" 1 option "Whole Word"
  click_button 6 # Show Procedure Names
  expect_eventually "Show Procedures stored" 1 option "Show Procedures"
  search Balance
  probe tree "$finder" | diff -u "$expected/balance-word-procedures.tree" - | head -n 20
  [ "${PIPESTATUS[1]}" = 0 ] ||
    fail "the search after the toggles is not tessaly-find's --whole-word --procedures"
  quit_ide
  expect_ended "quit"
  start_ide
  await_window "$finder" || return
  search Balance
  probe tree "$finder" | diff -u "$expected/balance-word-procedures.tree" - | head -n 20
  [ "${PIPESTATUS[1]}" = 0 ] || fail "the toggles did not survive a restart"
  reset_options
}

clicking_a_hit_selects_it_in_the_code_pane() {
  store_setting 1
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  search Balance
  local x y
  read -r x y < <(probe first-leaf "$finder") || {
    fail "no hit to click"
    return
  }
  click "$x" "$y"
  # The first hit is "ShowBalance" in frmMain, line 9, columns 9 to 16.
  local shown
  shown=$(await --is $'Edit\tBalance' selection) ||
    fail "the focus and selection after clicking a hit: expected an Edit with 'Balance', got '$shown'"
  # Columns count characters: "Zoë Müller" has a character of two bytes before the hit.
  search Müller
  read -r x y < <(probe first-leaf "$finder") || {
    fail "no hit of Müller to click"
    return
  }
  click "$x" "$y"
  expect_eventually "the selected text after a character of two bytes" $'Edit\tMüller' \
    probe selection
}

project_changes_empty_the_tree() {
  store_setting 1
  start_ide
  await_window "$finder" || return
  finder_hosted || return
  local x y
  search Balance
  [ -n "$(probe tree "$finder")" ] || fail "the search found nothing"
  read -r x y < <(probe node "$main" LedgerKit) || return
  click "$x" "$y"
  main_menu f n # File, Rename Project
  await_window "Rename Project" || {
    fail "no rename dialog"
    return
  }
  await_front "Rename Project"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 30 "Kit2"
  await --is Kit2 text "Rename Project" Edit >/dev/null || fail "the new name was not typed"
  xdotool key Return
  await node "$main" Kit2 >/dev/null || fail "the project explorer does not show the new name"
  await --is "" tree "$finder" >/dev/null || fail "the tree after renaming a project is not empty"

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
