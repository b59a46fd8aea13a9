#!/usr/bin/env bash
# New -> capture-area form -> Record -> countdown -> clicks and keys -> Esc:
# the main window comes back with the capture window filled in.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
xdotool mousemove 5 5
start_app
main=$(wait_window "^Orvanta GUI Simulation Editor")
wait_value MainWindowVisible 1

# No window manager runs here: give the main window the keyboard first.
xdotool windowfocus --sync "$main"
xdotool key ctrl+n
form=$(wait_window "Select capture area")
eval "$(xdotool getwindowgeometry --shell "$form")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "capture-area form is ${WIDTH}x${HEIGHT}"
left=$X top=$Y
xdotool search --onlyvisible --name "^Orvanta GUI Simulation Editor" >/dev/null 2>&1 &&
  fail "main window still visible while the area is chosen"

# "Record" is the right-most button of the strip along the top.
xdotool mousemove $((left + WIDTH - 30)) $((top + 18)) click 1
# Countdown: "Press Esc to stop.", 3, 2, 1, then the recording starts.
wait_recording

xdotool mousemove $((left + 100)) $((top + 150)) click 1
wait_value EventNodes 2
xdotool mousemove $((left + 400)) $((top + 300)) click 3
wait_value EventNodes 4
xdotool type ab
wait_value EventNodes 8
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
