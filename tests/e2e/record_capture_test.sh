#!/usr/bin/env bash
# New -> capture-area form -> Record -> countdown -> clicks and keys -> Esc:
# the main window comes back with the capture window filled in.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
open_capture_area_form
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "capture-area form is ${WIDTH}x${HEIGHT}"
xdotool search --onlyvisible --name "^Orvanta GUI Simulation Editor" >/dev/null 2>&1 &&
  fail "main window still visible while the area is chosen"
start_recording
record_clicks_and_keys
xdotool key Escape
wait_window "^Orvanta GUI Simulation Editor" >/dev/null
wait_until 15 '[ "$(value Recording)" = 0 ] && [ "$(value MainWindowVisible)" = 1 ]'
[ "$(value CaptureWindows)" = 1 ] || fail "capture windows: $(value CaptureWindows)"
# Two clicks and two typed keys: eight events, numbered 0..7.
[ "$(value EventNodes)" = 8 ] || fail "event nodes: $(value EventNodes)"$'\n'"$(cat "$state")"
[ "$(value LabelLength)" = 8 ] || fail "Events: $(value LabelLength)"
[ "$(value LabelCaptureArea)" = "x1:$left, y1:$top, x2:$((left + 800)), y2:$((top + 600))" ] ||
  fail "capture area: $(value LabelCaptureArea)"
[ "$(value LabelResolution)" = 'resw="1920" resh="1080"' ] || fail "resolution: $(value LabelResolution)"
[ "$(value Preview)" = 800x600 ] || fail "preview: $(value Preview)"
grep -q '^LabelDateTime=From: [0-9]* to: [0-9]*, duration: [0-9]*$' "$state" || fail "date/time: $(value LabelDateTime)"
grep -q "^Activity=Left Mouse Down at X pos $((left + 100)) and Y pos $((top + 150)) at time:" "$state" ||
  fail "left click not recorded"
grep -q '^Activity=Key down, that corresponds to char: 98 at time:' "$state" || fail "key b not recorded"
grep -q '^Simulation=<simulation id="' "$state" || fail "no simulation header"
[ "$(grep '^Simulation=' "$state" | tail -n1)" = "Simulation=</simulation>" ] || fail "simulation not closed"
echo "recorded $(value EventNodes) events in $(value LabelCaptureArea)"
