#!/usr/bin/env bash
# The key repeat rate chosen in the Local Settings window reaches the X
# server at once, and "Restore" puts the server's own rate back.
source "$GESTALO_E2E_LIB"

# A server of this test's own: the repeat rate is server-wide.
displayfile="$E2E_TMP/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb_pid=$!
trap 'e2e_cleanup; kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || fail "the test's own Xvfb did not start"
export DISPLAY=":$(head -n1 "$displayfile")"
export GESTALO_STATE_DUMP="$E2E_TMP/state"

repeat_rate() { xset q | sed -n 's/.*repeat rate: *\([0-9]*\).*/\1/p'; }
# Waits until xset reports the rate $1.
wait_rate() {
  for _ in $(seq 50); do [ "$(repeat_rate)" = "$1" ] && return 0; sleep 0.1; done
  fail "repeat rate is $(repeat_rate), expected $1"
}
# Presses Tab until the widget named $1 has the focus.
focus_on() {
  for _ in $(seq 40); do
    dump_state
    [ "$(value Focus)" = "$1" ] && return 0
    xdotool key Tab
  done
  fail "focus never reached $1 (last: $(value Focus))"
}

before=$(repeat_rate)
[ -n "$before" ] || fail "xset q shows no repeat rate"

start_app
main=$(wait_window "^Orvanta GUI Simulation Editor \(Gestalo-GUI\)$")
xdotool windowfocus --sync "$main"
xdotool key ctrl+l
settings=$(wait_window "^Local Settings$")
xdotool windowfocus --sync "$settings"

# The Keyboard page is the third tab.
focus_on qt_tabwidget_tabbar
xdotool key Right Right
focus_on TrackBarKeyBoardSpeed

xdotool key Home # speed 0: 2.5 characters a second, 400 ms apart
wait_rate 2
xdotool key End # speed 31: 30 a second, 33 ms apart
wait_rate 30
echo "repeat rate ${before} -> 2 -> 30 per second"

focus_on ButtonRestore
xdotool key space
wait_rate "$before"
echo "restored to ${before} per second"
