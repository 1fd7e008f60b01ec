#!/usr/bin/env bash
# Builds the benchmark, generates the large VB6 codebase once (about 1,000 modules and 1,000,000
# lines) and prints the figures. Usage: bash scripts/bench.sh [--modules N] [--lines N]
set -euo pipefail
cd "$(dirname "$0")/.."

TESSALY_SKIP_WINDOWS=1 bash scripts/install-deps.sh >&2
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tessaly-bench tessaly-bench-generate tessaly-find >&2

data=build/bench/codebase
if [ ! -f "$data/Bench.vbg" ] || [ $# -gt 0 ]; then
  rm -rf "$data"
  build/bench/bench/tessaly-bench-generate "$data" "$@"
fi
build/bench/bench/tessaly-bench "$data"
