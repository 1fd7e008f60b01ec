#!/usr/bin/env bash
# Builds the benchmark, generates the two codebases once (the realistic profile: 1,400 modules,
# about 27 MB, the shape of real projects; the large profile: 1,000 modules of 1,000 code lines
# and one very large module) and prints the figures for both.
# Usage: bash scripts/bench.sh [--repeat N]
set -euo pipefail
cd "$(dirname "$0")/.."

TESSALY_SKIP_WINDOWS=1 bash scripts/install-deps.sh >&2
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tessaly-bench tessaly-bench-generate tessaly-find >&2

for profile in realistic large; do
  data=build/bench/data/$profile
  if [ ! -f "$data/Bench.vbg" ]; then
    rm -rf "$data"
    build/bench/bench/tessaly-bench-generate "$data" --profile "$profile"
  fi
  documents=3000
  [ "$profile" = large ] && documents=0
  build/bench/bench/tessaly-bench "$data" --label "$profile profile" --documents "$documents" "$@"
  echo
done
