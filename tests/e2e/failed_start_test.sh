#!/usr/bin/env bash
# On an X server without the RECORD extension the recorder cannot start:
# after "No Journal Hook available" the pointer is no longer held in the
# capture area and the main window with its capture window is back.
source "$GESTALO_E2E_LIB"

# A server of its own without RECORD. That server has no XTEST either (one
# switch turns both off), so the program is driven by its command line and
# the pointer's confinement is read from the state dump.
displayfile="$E2E_TMP/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -extension RECORD -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb_pid=$!
trap 'e2e_cleanup; kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
[ -s "$displayfile" ] || fail "Xvfb without RECORD did not start"
export DISPLAY=":$(head -n1 "$displayfile")"
xdpyinfo -queryExtensions | grep -q RECORD && fail "the server offers RECORD"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
start_app capture 100 100 800 600

# The countdown runs with the pointer held in the area.
wait_window "^Select capture area" >/dev/null
dump_state
[ "$(value PointerConfined)" = 1 ] || fail "pointer not confined during the countdown"

wait_window "^Gestalo-GUI$" >/dev/null
dump_state
[ "$(value PointerConfined)" = 0 ] || fail "pointer still confined after the failed start"
[ "$(value Recording)" = 0 ] || fail "recording although the recorder did not start"
[ "$(value MainWindowVisible)" = 1 ] || fail "main window hidden after the failed start"
[ "$(value CaptureWindows)" = 1 ] || fail "capture windows: $(value CaptureWindows)"
xdotool search --onlyvisible --name "^Orvanta GUI Simulation Editor" >/dev/null ||
  fail "main window not on the screen"
xdotool search --onlyvisible --name "^Select capture area" >/dev/null 2>&1 && fail "capture-area form still shown"
echo "no RECORD: message shown, pointer released, main window and capture window back"
