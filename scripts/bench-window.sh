#!/usr/bin/env bash
# Prints the finder's tree view times for large results under Wine, beside the portable model's:
# fill of 10,000 and 100,000 hits, Expand All and Collapse All of 100,000 nodes.
#   bash scripts/bench-window.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TESSALY_WINDOWS_BUILD_DIR:-build/windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target finder_tree_bench

source scripts/wine-session.sh

wine "$build/bench/finder_tree_bench.exe" "${1:-3}"
