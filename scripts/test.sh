#!/usr/bin/env bash
# Builds and runs every test: the portable core and Linux tools (plain, then under
# AddressSanitizer and UndefinedBehaviorSanitizer), then the Windows side under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

echo "== Includes across the rooms of docs/architecture.md"
bash scripts/check-includes.sh

echo "== Linux build and tests"
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_WERROR=$werror
cmake --build build/linux -j "$jobs"
ctest --test-dir build/linux --output-on-failure -j "$jobs"

echo "== Installing tessaly-find and packaging it"
bash scripts/check-install.sh build/linux

echo "== Linux tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSALY_SANITIZE=ON \
  -DTESSALY_WERROR=$werror
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

if [ -f scripts/test-windows.sh ] && [ "${TESSALY_SKIP_WINDOWS:-0}" != "1" ]; then
  echo "== Windows build and tests under Wine"
  bash scripts/test-windows.sh
fi
