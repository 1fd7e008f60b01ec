#!/usr/bin/env bash
# Times the Linux tessaly-find and the 32- and 64-bit tessaly-find.exe under Wine on 2000 Office
# documents of five of the sample's modules each (.xlsm, .xls, .docm in turn) and on the same
# 10,000 modules as files of one .vbp, medians of 5, loading included; and Wine's start alone. Run scripts/test-windows.sh once
# first (it builds build/windows and build/windows64 and their Wine prefixes).
# Usage: bash scripts/bench-documents-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tessaly-find tessaly-office-sample >&2
data=build/bench/data/documents-windows
if [ ! -f "$data/done" ]; then
  rm -rf "$data"
  mkdir -p "$data/files"
  kinds=(xlsm xls docm)
  modules=(examples/Ledger/modStartup.bas examples/Ledger/CAccount.cls
    examples/Shared/modShared.bas examples/LedgerKit/modKit.bas examples/LedgerKit/CStatement.cls)
  printf 'Type=Exe\r\nName="P"\r\n' >"$data/files/P.vbp"
  for i in $(seq 0 1999); do
    build/bench/tools/office_sample/tessaly-office-sample "$data/B$i.${kinds[$((i % 3))]}" "P$i" \
      "${modules[@]}"
    for module in "${modules[@]}"; do
      file=$(basename "$module")
      name=${file%.*}$i
      sed "s/^Attribute VB_Name = \".*\"/Attribute VB_Name = \"$name\"/" "$module" \
        >"$data/files/$name.${file##*.}"
      kind=Module
      [ "${file##*.}" = cls ] && kind=Class
      printf '%s=%s; %s.%s\r\n' "$kind" "$name" "$name" "${file##*.}" >>"$data/files/P.vbp"
    done
  done
  touch "$data/done"
fi

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
# Prints the median time of five runs of the command.
timed() {
  local label=$1
  shift
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
  done | median | sed "s/^/$label: /; s/$/ ms/"
}
linux=$root/build/bench/tools/find/tessaly-find
export WINEDEBUG=-all
win32() { WINEPREFIX=$root/build/windows/wineprefix WINEARCH=win32 wine "$root/build/windows/tools/find/tessaly-find.exe" "$@"; }
win64() { WINEPREFIX=$root/build/windows64/wineprefix WINEARCH=win64 wine "$root/build/windows64/tools/find/tessaly-find.exe" "$@"; }
trap 'WINEPREFIX=$root/build/windows/wineprefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$root/build/windows64/wineprefix wineserver -k 2>/dev/null || true' EXIT
cd "$data"  # the documents are given by short relative names: a Windows command line is short
for threads in 1 8; do
  for program in linux win32 win64; do
    if [ "$program" = linux ]; then run=("$linux"); else run=("$program"); fi
    timed "2000 documents, $program, $threads thread(s)" "${run[@]}" --threads "$threads" Balance B*
    timed "their 10,000 modules as files, $program, $threads thread(s)" "${run[@]}" --threads "$threads" Balance \
      files/P.vbp
  done
done
timed "Wine's start, win32 (--help)" win32 --help
timed "Wine's start, win64 (--help)" win64 --help
