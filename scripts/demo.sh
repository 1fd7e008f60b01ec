#!/usr/bin/env bash
# Shows the add-in in its IDE: builds the add-in DLL and the stand-in IDE, registers the DLL in a
# Wine prefix of the project's own (build/demo/wineprefix) and starts the stand-in IDE with the
# sample group of examples/ (or the projects and groups given) and the add-in's window open.
# With --vba the stand-in acts as Office's VBA editor instead, with the sample workbook
# examples/Ledger.xlsm (or the Office documents given).
#
#   bash scripts/demo.sh [--search TEXT] [PROJECT-OR-GROUP...]
#   bash scripts/demo.sh --vba [--search TEXT] [DOCUMENT...]
#
# On a display it opens the window for you to use. Without one (DISPLAY unset) it runs on a
# virtual display, searches for TEXT (default "Balance"), clicks the first hit, saves a
# screenshot to build/demo.png (build/demo-vba.png with --vba) and prints the window's summary
# line as read back from its tree view ("N hits found.").
set -euo pipefail

usage() {
  echo "usage: bash scripts/demo.sh [--search TEXT] [PROJECT.vbp | GROUP.vbg]..."
  echo "       bash scripts/demo.sh --vba [--search TEXT] [DOCUMENT.xlsm | .docm | ...]..."
}
# The arguments are checked before anything is built or started: a wrong one is named at once.
files=()
vba=0
word=${TESSALY_DEMO_WORD:-Balance}
options_done=0
arguments=("$@")
for ((i = 0; i < ${#arguments[@]}; i++)); do
  arg=${arguments[i]}
  if [ "$options_done" = 0 ]; then
    case $arg in
      -h | --help)
        usage
        exit 0
        ;;
      --)
        options_done=1
        continue
        ;;
      --vba)
        vba=1
        continue
        ;;
      --search)
        if [ $((i + 1)) -ge ${#arguments[@]} ] || [ -z "${arguments[i + 1]}" ]; then
          echo "demo.sh: --search needs a text" >&2
          exit 2
        fi
        i=$((i + 1))
        word=${arguments[i]}
        continue
        ;;
      --search=*)
        word=${arg#--search=}
        [ -n "$word" ] || {
          echo "demo.sh: --search needs a text" >&2
          exit 2
        }
        continue
        ;;
      -*)
        echo "demo.sh: unknown option '$arg'" >&2
        usage >&2
        exit 2
        ;;
    esac
  fi
  if [ ! -e "$arg" ]; then
    echo "demo.sh: no such file: '$arg'" >&2
    exit 2
  elif [ ! -f "$arg" ] || [ ! -r "$arg" ]; then
    echo "demo.sh: not a readable file: '$arg'" >&2
    exit 2
  fi
  files+=("$arg")
done
# The kind of each file, once the mode is known (--vba may come after the files).
for arg in "${files[@]}"; do
  if [ "$vba" = 1 ]; then
    case ${arg,,} in
      *.xls | *.xlsm | *.xlsb | *.xla | *.xlam | *.xlt | *.xltm | *.doc | *.docm | *.dot | *.dotm | \
        *.ppt | *.pptm | *.pot | *.potm | *.pps | *.ppsm | *.ppa | *.ppam) ;;
      *)
        echo "demo.sh: '$arg' is not an Office document with macros (.xlsm, .docm, .pptm, ...)" >&2
        exit 2
        ;;
    esac
  else
    case ${arg,,} in
      *.vbp | *.vbg) ;;
      *)
        echo "demo.sh: '$arg' is neither a project (.vbp) nor a group (.vbg)" >&2
        exit 2
        ;;
    esac
  fi
done
for i in "${!files[@]}"; do
  files[i]=$(realpath "${files[i]}")
done

cd "$(dirname "$0")/.."
root=$(pwd)
if [ "$vba" = 1 ]; then
  [ ${#files[@]} -gt 0 ] || files=("$root/examples/Ledger.xlsm")
  main="Stand-in VBA Editor"
  ide_options=(--vba)
  screenshot=build/demo-vba.png
else
  [ ${#files[@]} -gt 0 ] || files=("$root/examples/Sample.vbg")
  main="Stand-in IDE"
  ide_options=()
  screenshot=build/demo.png
fi

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

build=${TESSALY_WINDOWS_BUILD_DIR:-build/windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tessaly_addin_dll tessaly_standin_ide standin_probe
# shellcheck source=lib/standin-session.sh
source scripts/lib/standin-session.sh build/demo/wineprefix

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  start_virtual_display
fi
prepare_wine_prefix
[ "$headless" = 1 ] && wine_draws_frames
wine regsvr32 /s "$(winepath -w "$dll")"
# The add-in reopens its window at start-up when it was open at the last unload.
wine reg add 'HKCU\Software\VB and VBA Program Settings\Tessaly\Settings' /v DisplayOnConnect \
  /t REG_SZ /d 1 /f >/dev/null

projects=()
for file in "${files[@]}"; do
  projects+=("$(winepath -w "$file")")
done

if [ "$headless" = 0 ]; then
  exec wine "$ide" "${ide_options[@]}" "${projects[@]}"
fi

wine "$ide" "${ide_options[@]}" "${projects[@]}" &
ide_pid=$!
title="Orvik Code Finder"
# Each step waits for what the one before leads to, up to a minute.
run_probe() { wine "$probe" "$@" | tr -d "\r"; }
run_probe wait "$title" 60 >/dev/null
read -r x y < <(run_probe point "$title" Edit)
xdotool mousemove --sync "$x" "$y" click 1
run_probe until 60 --is "$title" foreground >/dev/null
xdotool key End shift+Home BackSpace # the box may hold the last search
run_probe until 60 --is "" text "$title" Edit >/dev/null
xdotool type --delay 50 "$word"
xdotool key Return
summary=$(run_probe until 60 summary "$title")
if read -r x y < <(run_probe first-leaf "$title"); then
  xdotool mousemove --sync "$x" "$y" click 1
  run_probe until 60 --is "$main" foreground >/dev/null || true
  run_probe idle "$main" >/dev/null || true
fi
import -window root "$root/$screenshot"
run_probe close "$main" || true
wait "$ide_pid" 2>/dev/null || true
ide_pid=
echo "$summary"
echo "Saved the screenshot of a search for \"$word\" to $screenshot"
