#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time on its seed corpus.
# Usage: bash scripts/fuzz.sh [SECONDS]   (default 20 per target)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
TESSALY_SKIP_WINDOWS=1 bash scripts/install-deps.sh
build=${TESSALY_FUZZ_BUILD:-build/fuzz}
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
targets=(fuzz_pattern fuzz_code_filter fuzz_project_files fuzz_project_tree fuzz_hit_key
  fuzz_vb_text
  fuzz_vba_project
  fuzz_office_document)
cmake --build "$build" --target "${targets[@]}"

# New inputs go to a scratch corpus, so the seeds in the repository stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  seeds=fuzz/corpus/${target#fuzz_}
  mkdir -p "$work/$target"
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/$target" "$seeds" 2>&1 |
    grep -E "^(#[0-9]+ +DONE|Done|==|SUMMARY|artifact|stat::number_of_executed_units)" || true
  # Any input libFuzzer kept as an artifact (a crash, a leak, a timeout, running out of memory)
  # fails the run.
  artifacts=()
  for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    if [ -e "$artifact" ]; then
      artifacts+=("$artifact")
    fi
  done
  if [ ${#artifacts[@]} -gt 0 ]; then
    mkdir -p "$build/artifacts"
    cp "${artifacts[@]}" "$build/artifacts/"
    echo "$target failed; the input is in $build/artifacts" >&2
    exit 1
  fi
done
echo "All fuzz targets ran ${seconds}s each without a failure."
echo "fuzz: ${#targets[@]} passed, 0 failed"
