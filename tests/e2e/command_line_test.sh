#!/usr/bin/env bash
# What a launching program learns from the command line: --help and --version
# on standard output without any display, refusals on standard error.
source "$GESTALO_E2E_LIB"

for option in --help --version; do
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$GESTALO_BIN" "$option" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
  [ "$status" = 0 ] || fail "$option ended with $status: $(cat "$E2E_TMP/err")"
  [ ! -s "$E2E_TMP/err" ] || fail "$option wrote to standard error: $(cat "$E2E_TMP/err")"
  case $option in
    --help) grep -q '^Usage: gestalo-gui \[COMMAND\]$' "$E2E_TMP/out" || fail "no usage: $(cat "$E2E_TMP/out")" ;;
    --version) [ "$(cat "$E2E_TMP/out")" = "Gestalo-GUI, ver. 2.2" ] || fail "version: $(cat "$E2E_TMP/out")" ;;
  esac
done

# Waits up to 20 s for a line of the program's output.
wait_output() {
  for _ in $(seq 200); do
    grep -qxF "$1" "$E2E_TMP/app.log" && return 0
    sleep 0.1
  done
  fail "no line '$1' in: $(cat "$E2E_TMP/app.log")"
}

# An area off the screen: refused in a message and on standard error, nothing started.
start_app capture -5 0 800 600
wait_window "^Gestalo-GUI$" >/dev/null
wait_output 'gestalo-gui: Cannot capture screen: the left edge X "-5" is off the screen, which starts at 0.'
xdotool search --onlyvisible --name "^Select capture area" >/dev/null 2>&1 && fail "capture-area form shown"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

# Not a command: the program starts as without arguments and says why on standard error.
start_app Open project.xml
wait_window "^Orvanta GUI Simulation Editor" >/dev/null
wait_output 'gestalo-gui: "Open" is not a command (open, edit, capture); nothing is started.'
echo "help, version and refusals answered"
