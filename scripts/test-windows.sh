#!/usr/bin/env bash
# Cross-builds the Windows side (the add-in DLL, the portable core and the tests) with mingw-w64
# and runs the tests under Wine, in a Wine prefix inside the build tree and on an Xvfb display
# that this script starts and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TESSALY_WINDOWS_BUILD_DIR:-build/windows}
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_WERROR=$werror
cmake --build "$build" -j "$jobs"

export WINEPREFIX
WINEPREFIX=$(cd "$build" && pwd)/wineprefix
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# shellcheck source=lib/virtual-display.sh
source scripts/lib/virtual-display.sh
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_virtual_display
}
trap cleanup EXIT

# The tests create windows and message loops: give them a display of their own.
start_virtual_display

# The prefix's background services are started now with their output going nowhere: a service
# first started by a test would hold CTest's output pipe open.
prepare_wine_prefix

ctest --test-dir "$build" --output-on-failure -j "$jobs"
