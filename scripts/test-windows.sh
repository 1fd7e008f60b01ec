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

# The tests create windows and message loops: give them a display of their own. Xvfb picks a
# free display number itself, so that parallel runs do not meet.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display=$(head -n 1 "$display_file")
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

# One Wine server for the whole run (stopped on exit), and the prefix's background services
# started now with their output going nowhere: a service first started by a test would hold
# CTest's output pipe open.
mkdir -p "$WINEPREFIX"
wineserver --persistent </dev/null >/dev/null 2>&1 || true  # may be running already
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1
else
  wineboot </dev/null >/dev/null 2>&1
fi

ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== tessaly-find.exe, installed, on the sample group with a Windows path"
install_dir=$(mktemp -d)
trap 'rm -rf "$install_dir"; cleanup' EXIT
cmake --install "$build" --prefix "$install_dir" >/dev/null
test -f "$install_dir/share/man/man1/tessaly-find.1"
sample="Z:$(pwd | tr / '\\')\\examples\\Sample.vbg"
found=$(wine "$install_dir/bin/tessaly-find.exe" -w -P Owner "$sample" | tr -d '\r')
echo "$found" | head -n 1
[ "$(echo "$found" | head -n 1)" = "5 hits found." ]
wine "$install_dir/bin/tessaly-find.exe" --vimgrep -w -c Owner "$sample" | tr -d '\r' |
  grep -qF "Ledger\\frmMain.frm:57:15:m_Account.Owner"

echo "== tessaly-find.exe for 64-bit Windows and its tests, under 64-bit Wine"
build64=${TESSALY_WINDOWS64_BUILD_DIR:-build/windows64}
cmake -S . -B "$build64" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_WERROR=$werror >/dev/null
find_tests=()
for source in tools/find/tests/*_test.cpp; do
  name=$(basename "$source" .cpp)
  [ "$name" = find_documents_test ] && continue  # Office containers are read on Linux only
  find_tests+=("tools_find_$name")
done
cmake --build "$build64" -j "$jobs" --target tessaly-find "${find_tests[@]}"
(
  WINEPREFIX=$(cd "$build64" && pwd)/wineprefix
  export WINEPREFIX WINEARCH=win64
  trap 'wineserver -k 2>/dev/null || true' EXIT
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || wineboot --init </dev/null >/dev/null 2>&1
  for test in "${find_tests[@]}"; do
    wine "$build64/tools/find/tests/$test.exe" </dev/null | tr -d '\r' | tail -n 1
  done
  wine "$build64/tools/find/tessaly-find.exe" --vimgrep -w -c Owner "$sample" </dev/null |
    tr -d '\r' | grep -qF "Ledger\\frmMain.frm:57:15:m_Account.Owner"
  echo "64-bit tessaly-find.exe: found on the sample group"
)
