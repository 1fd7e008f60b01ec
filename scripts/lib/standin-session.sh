# Sourced by the scripts that run the stand-in IDE with the add-in (demo, benchmark), from the
# repository's root ($root) after the Windows build ($build): the programs' paths, the Wine
# settings for the prefix $1, and a clean-up on exit that ends the stand-in ($ide_pid), the Wine
# server and the virtual display if one was started.
dll=$root/$build/addin/win32/Tessaly.dll
ide=$root/$build/tools/standin/app/tessaly-standin-ide.exe
probe=$root/$build/tools/standin/tests/standin-probe.exe

export WINEPREFIX=$root/$1
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# shellcheck source=virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/virtual-display.sh"
ide_pid=
cleanup() {
  [ -n "$ide_pid" ] && kill "$ide_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  stop_virtual_display
}
trap cleanup EXIT
