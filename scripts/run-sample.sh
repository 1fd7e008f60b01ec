#!/usr/bin/env bash
# Builds the command-line finder and runs it on the bundled sample VB6 project group.
# Usage: bash scripts/run-sample.sh [OPTION]... [TEXT]   (default: --procedures Balance)
set -euo pipefail
cd "$(dirname "$0")/.."

TESSALY_SKIP_WINDOWS=1 bash scripts/install-deps.sh >&2
cmake -S . -B build/sample -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/sample --target tessaly-find >&2

if [ $# -eq 0 ]; then
  set -- --procedures Balance
fi
exec build/sample/tools/find/tessaly-find "$@" examples/Sample.vbg
