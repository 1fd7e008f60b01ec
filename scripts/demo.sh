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
cd "$(dirname "$0")/.."
root=$(pwd)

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
if [ $# -eq 0 ]; then
  set -- examples/Sample.vbg
fi
for p in "$@"; do
  projects+=("$(winepath -w "$(realpath "$p")")")
done

if [ "$headless" = 0 ]; then
  exec wine "$ide" "${projects[@]}"
fi

wine "$ide" "${projects[@]}" &
ide_pid=$!
title="Orvik Code Finder"
wine "$probe" wait "$title" 60
word=${TESSALY_DEMO_WORD:-Balance}
read -r x y < <(wine "$probe" point "$title" Edit | tr -d '\r')
xdotool mousemove "$x" "$y" click 1
sleep 0.5
xdotool type --delay 50 "$word"
xdotool key Return
sleep 2
if read -r x y < <(wine "$probe" first-leaf "$title" | tr -d '\r'); then
  xdotool mousemove "$x" "$y" click 1
  sleep 2
fi
import -window root "$root/build/demo.png"
wine "$probe" close "Stand-in IDE" || true
wait "$ide_pid" 2>/dev/null || true
ide_pid=
echo "Saved the screenshot of a search for \"$word\" to build/demo.png"
