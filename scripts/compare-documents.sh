#!/usr/bin/env bash
# Runs the Linux tessaly-find and the 32- and 64-bit tessaly-find.exe under Wine on the sample
# workbook, on a document of every kind the reader reads and on the fuzz seeds (damaged ones
# among them), mixed with the sample's project files, and checks that they print the same (the
# JSON's file paths aside), end with the same status and export the same modules.
# Usage: bash scripts/compare-documents.sh WIN32-EXE WIN64-EXE WIN64-PREFIX
# with WINEPREFIX set to the 32-bit prefix (as scripts/test-windows.sh has it); the Linux build
# is build/linux (or $TESSALY_LINUX_BUILD_DIR), configured and built here when it is not.
set -euo pipefail
cd "$(dirname "$0")/.."

win32=$1
win64=$2
prefix64=$3
linux=${TESSALY_LINUX_BUILD_DIR:-build/linux}
[ -f "$linux/build.ninja" ] ||
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$linux" --target tessaly-find tessaly-office-sample >/dev/null

work=$(mktemp -d build/compare-documents.XXXXXX)  # in the tree: the paths given are relative
trap 'rm -rf "$work"; WINEPREFIX=$prefix64 wineserver -k 2>/dev/null || true' EXIT
for kind in xlsm xlsb docm pptm xls doc bin; do
  "$linux/tools/office_sample/tessaly-office-sample" "$work/Book.$kind" LedgerBook \
    examples/Ledger/modStartup.bas examples/Ledger/CAccount.cls examples/Shared/modShared.bas \
    examples/LedgerKit/modKit.bas examples/LedgerKit/CStatement.cls
done
documents=(examples/Ledger.xlsm "$work"/Book.* fuzz/corpus/office_document/*)

# One run: its standard output with the JSON's paths left out, its status and its errors, with
# `\` read as `/` (a Windows path of the same file).
run() {
  local out status=0
  out=$("$@" 2>"$work/err" </dev/null) || status=$?
  printf '%s\nstatus %s\n%s\n' "$out" "$status" "$(cat "$work/err")" | tr -d '\r' | tr '\\' / |
    sed -E 's/"(path)": "[^"]*"/"\1": ""/g'
}
linux_find=$linux/tools/find/tessaly-find
searches=(
  "--json -P Balance"
  "--json -w -c Owner"
  "--count --designers -w Balance"
  "--json --code -C 1 Option"
  "--comments --pattern balan?e"
)
for search in "${searches[@]}"; do
  # shellcheck disable=SC2086
  expected=$(run "$linux_find" $search "${documents[@]}" examples/Sample.vbg)
  [ "$(echo "$expected" | wc -l)" -gt 10 ] || { echo "no hits for $search: $expected" >&2; exit 1; }
  for program in "$win32" "$win64"; do
    if [ "$program" = "$win64" ]; then
      # shellcheck disable=SC2086
      found=$(WINEPREFIX=$prefix64 WINEARCH=win64 run wine "$program" $search "${documents[@]}" \
        examples/Sample.vbg)
    else
      # shellcheck disable=SC2086
      found=$(run wine "$program" $search "${documents[@]}" examples/Sample.vbg)
    fi
    if [ "$found" != "$expected" ]; then
      echo "$program $search differs from the Linux tessaly-find:" >&2
      diff <(echo "$expected") <(echo "$found") >&2 || true
      exit 1
    fi
  done
  echo "same on Linux, 32- and 64-bit Windows: tessaly-find $search (${#documents[@]} documents)"
done

run "$linux_find" --export "$work/linux" "${documents[@]}" >/dev/null
run wine "$win32" --export "$work/win32" "${documents[@]}" >/dev/null
WINEPREFIX=$prefix64 WINEARCH=win64 run wine "$win64" --export "$work/win64" "${documents[@]}" \
  >/dev/null
[ -n "$(ls "$work/linux")" ]
diff -r "$work/linux" "$work/win32"
diff -r "$work/linux" "$work/win64"
echo "same on Linux, 32- and 64-bit Windows: tessaly-find --export ($(find "$work/linux" -type f | wc -l) modules)"
