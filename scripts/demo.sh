#!/usr/bin/env bash
# Shows the add-in in its IDE: builds the add-in DLL and the stand-in IDE, registers the DLL in a
# Wine prefix of the project's own (build/demo/wineprefix) and starts the stand-in IDE with the
# sample group of examples/ (or the projects and groups given) and the add-in's window open.
#
#   bash scripts/demo.sh [PROJECT-OR-GROUP...]
#
# On a display it opens the window for you to use. Without one (DISPLAY unset) it runs on a
# virtual display, searches the sample for a word, clicks the first hit, saves a screenshot to
# build/demo.png and says so.
set -euo pipefail

usage() {
  echo "usage: bash scripts/demo.sh [PROJECT.vbp | GROUP.vbg]..."
}
# The arguments are checked before anything is built or started: a wrong one is named at once.
files=()
options_done=0
for arg in "$@"; do
  if [ "$options_done" = 0 ]; then
    case $arg in
      -h | --help)
        usage
        exit 0
        ;;
      --)
        options_done=1
        continue
        ;;
      -*)
        echo "demo.sh: unknown option '$arg'" >&2
        usage >&2
        exit 2
        ;;
    esac
  fi
  if [ ! -e "$arg" ]; then
    echo "demo.sh: no such file: '$arg'" >&2
    exit 2
  elif [ ! -f "$arg" ] || [ ! -r "$arg" ]; then
    echo "demo.sh: not a readable file: '$arg'" >&2
    exit 2
  fi
  case ${arg,,} in
    *.vbp | *.vbg) ;;
    *)
      echo "demo.sh: '$arg' is neither a project (.vbp) nor a group (.vbg)" >&2
      exit 2
      ;;
  esac
  files+=("$(realpath "$arg")")
done

cd "$(dirname "$0")/.."
root=$(pwd)
[ ${#files[@]} -gt 0 ] || files=("$root/examples/Sample.vbg")

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

build=${TESSALY_WINDOWS_BUILD_DIR:-build/windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tessaly_addin_dll tessaly_standin_ide standin_probe
# shellcheck source=lib/standin-session.sh
source scripts/lib/standin-session.sh build/demo/wineprefix

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  start_virtual_display
fi
prepare_wine_prefix
[ "$headless" = 1 ] && wine_draws_frames
wine regsvr32 /s "$(winepath -w "$dll")"
# The add-in reopens its window at start-up when it was open at the last unload.
wine reg add 'HKCU\Software\VB and VBA Program Settings\Tessaly\Settings' /v DisplayOnConnect \
  /t REG_SZ /d 1 /f >/dev/null

projects=()
for file in "${files[@]}"; do
  projects+=("$(winepath -w "$file")")
done

if [ "$headless" = 0 ]; then
  exec wine "$ide" "${projects[@]}"
fi

wine "$ide" "${projects[@]}" &
ide_pid=$!
title="Orvik Code Finder"
word=${TESSALY_DEMO_WORD:-Balance}
# Each step waits for what the one before leads to, up to a minute.
run_probe() { wine "$probe" "$@" | tr -d "\r"; }
run_probe wait "$title" 60 >/dev/null
read -r x y < <(run_probe point "$title" Edit)
xdotool mousemove --sync "$x" "$y" click 1
run_probe until 60 --is "$title" foreground >/dev/null
xdotool type --delay 50 "$word"
xdotool key Return
run_probe until 60 summary "$title" >/dev/null
if read -r x y < <(run_probe first-leaf "$title"); then
  xdotool mousemove --sync "$x" "$y" click 1
  run_probe until 60 --is "Stand-in IDE" foreground >/dev/null || true
  run_probe idle "Stand-in IDE" >/dev/null || true
fi
import -window root "$root/build/demo.png"
run_probe close "Stand-in IDE" || true
wait "$ide_pid" 2>/dev/null || true
ide_pid=
echo "Saved the screenshot of a search for \"$word\" to build/demo.png"
