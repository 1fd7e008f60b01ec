# Sourced by the scripts that run Windows programs: a Wine prefix inside the build tree ($build)
# and an Xvfb display of its own, both stopped when the script exits.

export WINEPREFIX
WINEPREFIX=$(cd "$build" && pwd)/wineprefix
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# The programs create windows and message loops: give them a display of their own. Xvfb picks a
# free display number itself, so that parallel runs do not meet.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display=$(head -n 1 "$display_file")
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

# One Wine server for the whole run (stopped on exit), and the prefix's background services
# started now with their output going nowhere: a service first started by a program would hold
# the caller's output pipe open.
mkdir -p "$WINEPREFIX"
wineserver --persistent </dev/null >/dev/null 2>&1 || true  # may be running already
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1
else
  wineboot </dev/null >/dev/null 2>&1
fi
