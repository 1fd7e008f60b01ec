# Sourced by the scripts that run Windows programs: a Wine prefix inside the build tree ($build)
# and an Xvfb display of its own, both stopped when the script exits.

export WINEPREFIX
WINEPREFIX=$(cd "$build" && pwd)/wineprefix
# The prefix's architecture is the build's: win32 for the 32-bit build, win64 for the 64-bit one.
WINEARCH=$(grep -o 'WINEARCH=win[0-9]*' "$build/CMakeCache.txt" | head -n 1 | cut -d= -f2)
export WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# shellcheck source=lib/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/virtual-display.sh"
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_virtual_display
}
trap cleanup EXIT

# The programs create windows and message loops: give them a display of their own.
start_virtual_display || exit 1

# The prefix's background services are started now with their output going nowhere: a service
# first started by a program would hold the caller's output pipe open.
prepare_wine_prefix
