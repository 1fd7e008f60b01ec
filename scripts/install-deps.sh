#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing (Debian 12, run as root).
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

linux_packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev googletest ripgrep pkg-config
  zlib1g-dev imagemagick libcli11-dev dpkg-dev)
windows_packages=(wine wine32:i386 wine64 libwine-dev g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix
  mingw-w64-tools libz-mingw-w64-dev xvfb xauth xdotool msitools wixl)

for p in "${linux_packages[@]}"; do have "$p" || need+=("$p"); done
if [ "${TESSALY_SKIP_WINDOWS:-0}" != "1" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    need+=("${windows_packages[@]}")
  else
    for p in "${windows_packages[@]}"; do have "$p" || need+=("$p"); done
  fi
fi

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${need[@]}"
fi
