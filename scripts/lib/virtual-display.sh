# Sourced by the scripts that run Windows programs under Wine without a display of their own:
# start_virtual_display starts Xvfb on a free display number (Xvfb picks it, so that parallel
# runs do not meet) and exports DISPLAY; stop_virtual_display ends it.
xvfb_pid=

start_virtual_display() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  local display
  display=$(head -n 1 "$display_file")
  rm -f "$display_file"
  if [ -z "$display" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$display"
}

stop_virtual_display() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}

# prepare_wine_prefix: one Wine server for the run (stopped by `wineserver -k`), and the prefix
# made or brought up to date, with its background services' output going nowhere.
prepare_wine_prefix() {
  mkdir -p "$WINEPREFIX"
  wineserver --persistent </dev/null >/dev/null 2>&1 || true # may be running already
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot --init </dev/null >/dev/null 2>&1
  else
    wineboot </dev/null >/dev/null 2>&1
  fi
}

# wine_draws_frames: with no window manager on the virtual display, Wine draws the windows'
# frames itself, so that a window's captions and close box are where Wine says they are.
wine_draws_frames() {
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
}
