#!/usr/bin/env bash
# Prints how long a search takes through the add-in's real window in the stand-in IDE under
# Wine: from Enter in the search box until the tree view holds the result, for the sample group
# and for the large generated codebase of the benchmark (bench/generate), then in the stand-in's
# VBA editor mode (32- and 64-bit) for a generated workbook of 1,000 modules, beside VB6 mode on
# the same modules as a project group; or, given a project or group file and texts, for those,
# beside tessaly-find's whole run on the same files.
#   bash scripts/bench-standin.sh [RUNS [PROJECT TEXT...]]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-3}
own_project=${2:-}
[ -z "$own_project" ] || [ -f "$own_project" ] || { echo "bench-standin.sh: no file $own_project" >&2; exit 2; }
[ -z "$own_project" ] || [ $# -ge 3 ] || { echo "bench-standin.sh: give the texts to search for after $own_project" >&2; exit 2; }

build=${TESSALY_WINDOWS_BUILD_DIR:-build/windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tessaly_addin_dll tessaly_standin_ide standin_probe \
  >&2
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tessaly-bench-generate tessaly-find tessaly-office-sample >&2
data=build/bench/codebase
if [ ! -f "$data/Bench.vbg" ]; then
  build/bench/bench/tessaly-bench-generate "$data" >&2
fi

# shellcheck source=lib/standin-session.sh
source scripts/lib/standin-session.sh build/bench/wineprefix
start_virtual_display
prepare_wine_prefix
wine_draws_frames
wine regsvr32 /s "$(winepath -w "$dll")"
wine reg add 'HKCU\Software\VB and VBA Program Settings\Tessaly\Settings' /v DisplayOnConnect \
  /t REG_SZ /d 1 /f >/dev/null

title="Orvik Code Finder"
main="Stand-in IDE"
ide_options=()
printf '%-28s %-12s %8s %s\n' "projects" "text" "hits" "ms from Enter to the filled tree (each run)"
measure() { # GROUP TEXT...: in the IDE $main, started with ${ide_options[@]}
  local group=$1
  shift
  wine "$ide" "${ide_options[@]}" "$(winepath -w "$(realpath "$group")")" >/dev/null 2>&1 &
  ide_pid=$!
  wine "$probe" wait "$title" 600 >/dev/null
  local text times summary x y ms searched
  for text in "$@"; do
    times=
    for _ in $(seq "$runs"); do
      read -r x y < <(wine "$probe" point "$title" Edit | tr -d '\r')
      xdotool mousemove "$x" "$y"
      sleep 0.3
      xdotool click 1
      sleep 0.3
      xdotool key End shift+Home BackSpace
      xdotool type --delay 20 "$text"
      sleep 0.5
      IFS=$'\t' read -r ms searched < <(wine "$probe" time-search "$title" | tr -d '\r')
      [ "$searched" = "$text" ] || echo "searched '$searched' instead of '$text'" >&2
      times+="$ms "
    done
    summary=$(wine "$probe" tree "$title" | head -n 1 | cut -f1 | tr -d '\r')
    printf '%-28s %-12s %8s %s\n' "$(basename "$group")" "$text" "${summary%% *}" "$times"
  done
  wine "$probe" close "$main" >/dev/null
  wait "$ide_pid" 2>/dev/null || true
  ide_pid=
}
if [ -n "$own_project" ]; then
  measure "$own_project" "${@:3}"
  echo
  echo "tessaly-find on the same files (Linux, one thread and all cores, whole process):"
  for text in "${@:3}"; do
    for threads in "--threads=1" "--threads=$(nproc)"; do
      best=
      for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        build/bench/tools/find/tessaly-find "$threads" "$text" "$own_project" >/dev/null 2>&1 || true
        ms=$((($(date +%s%N) - start) / 1000000))
        [ -z "$best" ] || [ "$ms" -lt "$best" ] && best=$ms
      done
      printf '  %-12s %-10s %6s ms (best of %s)\n' "$text" \
        "$([ "$threads" = --threads=1 ] && echo "1 thread" || echo "all cores")" "$best" "$runs"
    done
  done
else
  measure examples/Sample.vbg Balance Sub
  measure "$data/Bench.vbg" customerid DenseHit

  # The VBA editor's mode: a workbook of 1,000 generated modules, and the same modules as a
  # project group in VB6 mode.
  documents=build/bench/documents
  if [ ! -f "$documents/Bench1000.xlsm" ]; then
    build/bench/bench/tessaly-bench-generate "$documents/codebase" --modules 1000 --lines 200 >&2
    mapfile -t modules < <(cd "$documents/codebase" &&
      find . \( -name '*.bas' -o -name '*.cls' -o -name '*.frm' \) | sort)
    (cd "$documents/codebase" && "$root/build/bench/tools/office_sample/tessaly-office-sample" \
      ../Bench1000.xlsm Bench1000 "${modules[@]}") >&2
  fi
  echo
  echo "1,000 modules: in VB6 mode as a group, in the VBA editor's mode as one workbook"
  measure "$documents/codebase/Bench.vbg" customerid Public
  main="Stand-in VBA Editor"
  ide_options=(--vba)
  measure "$documents/Bench1000.xlsm" customerid Public
  wineserver -k 2>/dev/null || true

  echo
  echo "The same workbook in the 64-bit stand-in VBA editor with the 64-bit add-in"
  build64=${TESSALY_WINDOWS64_BUILD_DIR:-build/windows64}
  cmake -S . -B "$build64" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build64" -j "$(nproc)" --target tessaly_addin_dll tessaly_standin_ide \
    standin_probe >&2
  dll=$root/$build64/addin/win32/Tessaly.dll
  ide=$root/$build64/tools/standin/app/tessaly-standin-ide.exe
  probe=$root/$build64/tools/standin/tests/standin-probe.exe
  export WINEPREFIX=$root/build/bench/wineprefix64 WINEARCH=win64
  prepare_wine_prefix
  wine_draws_frames
  wine regsvr32 /s "$(winepath -w "$dll")"
  wine reg add 'HKCU\Software\VB and VBA Program Settings\Tessaly\Settings' /v DisplayOnConnect \
    /t REG_SZ /d 1 /f >/dev/null
  measure "$documents/Bench1000.xlsm" customerid Public
fi
