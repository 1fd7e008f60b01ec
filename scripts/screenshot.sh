#!/usr/bin/env bash
# Takes docs/finder-window.png: the finder window hosted by ATL's container under Wine, after a
# search over the sample group, photographed from the Xvfb display with ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TESSALY_WINDOWS_BUILD_DIR:-build/windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target finder_window_screenshot tessaly_addin_dll

source scripts/wine-session.sh

output=$(mktemp)
wine "$build/addin/win32/tests/finder_window_screenshot.exe" 8 >"$output" 2>&1 &
program=$!
geometry=
for _ in $(seq 200); do
  geometry=$(sed -n 's/^ready \([0-9-]*\) \([0-9-]*\) \([0-9]*\) \([0-9]*\).*/\3x\4+\1+\2/p' "$output")
  [ -n "$geometry" ] && break
  sleep 0.1
done
if [ -z "$geometry" ]; then
  cat "$output" >&2
  exit 1
fi
sleep 1  # the last paint
import -window root -crop "$geometry" +repage -strip docs/finder-window.png
wait "$program"
rm -f "$output"
echo "docs/finder-window.png ($geometry)"
