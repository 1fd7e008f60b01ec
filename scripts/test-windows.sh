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
