#!/usr/bin/env bash
# Draws the contact sheet of the finder's pictures (docs/finder-pictures.png) from their art in
# finder/pictures.cpp. Needs ImageMagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/linux --target tessaly-pictures
sheet=$(mktemp --suffix=.pam)
trap 'rm -f "$sheet"' EXIT
build/linux/tools/pictures/tessaly-pictures "$sheet"
convert "$sheet" -strip -define png:compression-level=9 docs/finder-pictures.png
echo "docs/finder-pictures.png"
