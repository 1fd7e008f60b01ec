#!/usr/bin/env bash
# Builds the per-user Windows installer build/package/Tessaly-<version>-x64.msi (installs what it
# needs first, Debian 12 as root): the 32- and 64-bit Tessaly.dll, the 64-bit tessaly-find.exe
# and the docs below the user's programs folder, each DLL registered for the user with the hosts
# of its bitness, tessaly-find on the user's PATH. No administrator is needed to install it.
#
# wixl makes the package from packaging/windows/Tessaly.wxs; the registry rows come from the
# DLLs' own registration code (tessaly-registry-table, run under Wine for each bitness), and
# the rows that wixl cannot write (the registry's, the PATH's, their actions) are imported with
# msibuild.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >&2

version=$(sed -n 's/^project(Tessaly VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
build32=${TESSALY_WINDOWS_BUILD_DIR:-build/windows}
build64=${TESSALY_WINDOWS64_BUILD_DIR:-build/windows64}
out=build/package
msi=$out/Tessaly-$version-x64.msi

# What it builds goes to standard error: standard output is the package's path alone.
for pair in "$build32 mingw-i686" "$build64 mingw-x86_64"; do
  read -r build toolchain <<<"$pair"
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_WERROR=$werror >/dev/null
  cmake --build "$build" -j "$jobs" --target tessaly_addin_dll tessaly_registry_table \
    tessaly-find >&2
done

# rows BUILD COMPONENT FILE-ID FOLDER: the Registry rows of that build's DLL, installed as FILE-ID
# in INSTALLDIR\FOLDER, printed by its own registration code in the build's own Wine prefix.
rows() {
  local build=$1
  (
    WINEPREFIX=$(cd "$build" && pwd)/wineprefix
    WINEARCH=$(grep -o 'WINEARCH=win[0-9]*' "$build/CMakeCache.txt" | head -n 1 | cut -d= -f2)
    export WINEPREFIX WINEARCH WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    [ -f "$WINEPREFIX/system.reg" ] || wineboot --init </dev/null >/dev/null 2>&1
    wine "$build/addin/win32/tessaly-registry-table.exe" \
      "$(winepath -w "$build/addin/win32/Tessaly.dll" 2>/dev/null)" "$2" "[#$3]" \
      "[INSTALLDIR]$4" </dev/null | tr -d '\r'
  )
}

rm -rf "$out/msi" "$msi"
mkdir -p "$out/msi"
{
  printf 'Registry\tRoot\tKey\tName\tValue\tComponent_\ns72\ti2\tl255\tL255\tL0\ts72\nRegistry\tRegistry\n'
  rows "$build32" Dll32 Tessaly32.dll x86
  rows "$build64" Dll64 Tessaly64.dll x64
} >"$out/msi/Registry.idt"
[ "$(grep -c $'\tDll32$' "$out/msi/Registry.idt")" -gt 20 ] &&
  [ "$(grep -c $'\tDll64$' "$out/msi/Registry.idt")" -gt 20 ] || {
  echo "the registry rows were not printed" >&2
  exit 1
}
# bin\ at the end of the user's PATH on install ("="), taken out of it on uninstall ("-").
printf 'Environment\tName\tValue\tComponent_\ns72\tl255\tL255\ts72\nEnvironment\tEnvironment\nPath\t=-PATH\t[~];[BINDIR]\tFinder\n' \
  >"$out/msi/Environment.idt"

# wixl takes the files' paths relative to the .wxs file.
source_path() { realpath --relative-to=packaging/windows "$1"; }
wixl -a x64 -o "$msi" \
  -D Version="$version" -D SourceDir="$(source_path .)" \
  -D Dll32="$(source_path "$build32/addin/win32/Tessaly.dll")" \
  -D Dll64="$(source_path "$build64/addin/win32/Tessaly.dll")" \
  -D Finder="$(source_path "$build64/tools/find/tessaly-find.exe")" \
  packaging/windows/Tessaly.wxs >&2

# The actions that write and remove those rows, at their standard places in the sequence.
msiinfo export "$msi" InstallExecuteSequence >"$out/msi/InstallExecuteSequence.idt"
printf 'RemoveRegistryValues\t\t2600\nRemoveEnvironmentStrings\t\t3300\nWriteRegistryValues\t\t5000\nWriteEnvironmentStrings\t\t5200\n' \
  >>"$out/msi/InstallExecuteSequence.idt"
for table in Registry Environment InstallExecuteSequence; do
  msibuild "$msi" -i "$out/msi/$table.idt" >&2
done
echo "$msi"
