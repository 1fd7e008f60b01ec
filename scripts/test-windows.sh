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

source scripts/wine-session.sh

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

echo "== The 64-bit build (Tessaly.dll for the 64-bit VBA editor, tessaly-find.exe) and its tests"
echo "== under 64-bit Wine"
build64=${TESSALY_WINDOWS64_BUILD_DIR:-build/windows64}
cmake -S . -B "$build64" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_WERROR=$werror >/dev/null
cmake --build "$build64" -j "$jobs"
(
  # A prefix of its own (WINEARCH=win64) with its own Wine server, on the same display.
  WINEPREFIX=$(cd "$build64" && pwd)/wineprefix
  export WINEPREFIX WINEARCH=win64
  trap 'wineserver -k 2>/dev/null || true' EXIT
  prepare_wine_prefix
  # The stand-in IDE's end-to-end test loads the add-in as VB6 does, from VB6's add-in key, which
  # only the 32-bit DLL writes.
  ctest --test-dir "$build64" --output-on-failure -j "$jobs" -E '^tools_standin_e2e_test$'
  wine "$build64/tools/find/tessaly-find.exe" --vimgrep -w -c Owner "$sample" </dev/null |
    tr -d '\r' | grep -qF "Ledger\\frmMain.frm:57:15:m_Account.Owner"
  echo "64-bit tessaly-find.exe: found on the sample group"
)

echo "== The Linux and both Windows tessaly-find on every kind of Office document: the same hits"
bash scripts/compare-documents.sh "$build/tools/find/tessaly-find.exe" \
  "$build64/tools/find/tessaly-find.exe" "$(cd "$build64" && pwd)/wineprefix"

echo "== The per-user package: built, installed, checked and removed under Wine"
msi=$(bash scripts/package-windows.sh)
bash scripts/test-package-windows.sh "$msi" "$build"
