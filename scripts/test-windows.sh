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

xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# The tests create windows and message loops: give them a display of their own.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done

# One Wine server for the whole run (stopped on exit), and the prefix's background services started now with their
# output going nowhere: a service first started by a test would hold CTest's output pipe open.
mkdir -p "$WINEPREFIX"
wineserver --persistent </dev/null >/dev/null 2>&1 || true  # may be running already
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1
else
  wineboot </dev/null >/dev/null 2>&1
fi

ctest --test-dir "$build" --output-on-failure -j "$jobs"
