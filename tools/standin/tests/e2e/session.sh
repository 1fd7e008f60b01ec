#!/usr/bin/env bash
# What the end-to-end tests of the add-in in the stand-in IDE share, sourced by each after it has
# set its arguments: dll, ide, probe (the programs), main (the main window's title) and
# open_files (what the IDE opens), and optionally ide_options (given before them). The IDE runs
# as its own process with the registered add-in DLL, driven by real X11 keyboard and mouse input
# (xdotool) and read back through window messages by standin-probe, under Wine on the display
# and in the prefix that scripts/test-windows.sh prepares.
#
# Where X input cannot reach, a message is posted instead; each such place says so. Nothing
# sleeps for a fixed time: after each input the test waits, up to $deadline seconds, for what the
# input must lead to (a window, a menu, a text, a tree, a selection, a setting), so that a slow
# machine makes it slower, never red.

for tool in xdotool Xvfb winepath; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: bash scripts/install-deps.sh" >&2
    exit 1
  }
done

finder="Orvik Code Finder"
settings='HKCU\Software\VB and VBA Program Settings\Tessaly\Settings'
failures=0
ide_pid=
deadline=60

# A display of its own: no window of a test running beside this one can take a click or a key.
# shellcheck source=../../../../scripts/lib/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../../scripts/lib/virtual-display.sh"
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

start_ide() { # [ARGUMENTS...]: the IDE with its files, up to its main window
  # The windows of every process of the prefix are seen: another IDE would answer for this one.
  if [ "$(probe visible "$main")" != 0 ]; then
    fail "a stand-in IDE of another run is open"
    return 1
  fi
  local files=() file
  for file in "${open_files[@]}"; do
    files+=("$(winpath "$file")")
  done
  wine "$ide" "${ide_options[@]}" "$@" "${files[@]}" >/dev/null 2>&1 &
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

# Types TEXT into the empty control CLASS of the window TITLE and waits until it shows it.
# xdotool types a character that the keyboard map lacks (the ü of Müller) by
# mapping it to a spare key for the moment, which a loaded X server was seen to lose: the
# control is then emptied and the text typed again, twice at most.
type_into() { # TITLE CLASS TEXT
  local out attempt
  for attempt in 1 2 3; do
    xdotool type --delay 30 "$3"
    out=$(eventually "$3" probe text "$1" "$2") && return 0
    [ "$attempt" = 3 ] && break
    xdotool key End shift+Home BackSpace
    await --is "" text "$1" "$2" >/dev/null || break
  done
  echo "$out"
  return 1
}
# TEXT: typed into the search box, then Enter; waits for the search's summary line.
search() {
  local x y out
  read -r x y < <(probe point "$finder" Edit) || return
  click "$x" "$y"
  await_front "$finder"
  xdotool key End shift+Home BackSpace
  await --is "" text "$finder" Edit >/dev/null || fail "the search box was not emptied"
  out=$(type_into "$finder" Edit "$1") || fail "the search box shows '$out', not '$1'"
  xdotool key Return
  await summary "$finder" >/dev/null || fail "no summary line after searching '$1'"
}

# The first add-in's Loaded/Unloaded, then OK.
click_first_hit() { # the first node below the top level that has no children
  local x y
  read -r x y < <(probe first-leaf "$finder") || {
    fail "no hit to click"
    return 1
  }
  click "$x" "$y"
}
# Right-clicks the character at the start of the focused code pane's selection and takes the
# first item of the context menu that opens.
take_code_window_item() {
  local x y
  read -r x y < <(probe caret-point) || {
    fail "no caret in the code pane"
    return 1
  }
  xdotool mousemove --sync "$x" "$y" click 3
  await class "#32768" >/dev/null || {
    fail "the right click opened no context menu"
    return 1
  }
  xdotool key Down Return
}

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

# Renames the project shown as OLD in the project explorer to NEW (File, Rename Project) and
# checks that the explorer shows it and that the finder's tree is emptied.
rename_project() { # OLD NEW
  local x y
  read -r x y < <(probe node "$main" "$1") || return
  click "$x" "$y"
  main_menu f n
  await_window "Rename Project" || {
    fail "no rename dialog"
    return
  }
  await_front "Rename Project"
  xdotool key End shift+Home BackSpace
  xdotool type --delay 30 "$2"
  await --is "$2" text "Rename Project" Edit >/dev/null || fail "the new name was not typed"
  xdotool key Return
  await node "$main" "$2" >/dev/null || fail "the project explorer does not show the new name"
  await --is "" tree "$finder" >/dev/null || fail "the tree after renaming a project is not empty"
}

# With no DisplayOnConnect stored the add-in loads without its window; its menu item shows it,
# and quitting with it open stores DisplayOnConnect 1.
the_menu_item_shows_the_window_and_quitting_stores_it_open() {
  store_setting ""
  start_ide
  expect_eq "no DisplayOnConnect: window at start" 0 "$(probe visible "$finder")"
  show_by_menu || fail "the Add-Ins menu's item did not show the window"
  quit_ide
  expect_ended "quit"
  expect_eq "DisplayOnConnect after quitting with the window open" 1 "$(setting)"
}

# The finder's tree is the expected one, else the difference and the failure.
expect_tree() { # NAME (of EXPECTED-DIR/NAME.tree) FAILURE
  probe tree "$finder" | diff -u "$expected/$1.tree" - | head -n 20
  [ "${PIPESTATUS[1]}" = 0 ] || fail "$2"
}

# Says how the run went: its exit status.
finish() {
  store_setting ""
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all end-to-end checks passed"
}
