#!/usr/bin/env bash
# A recording with held buttons is charted as soon as it stops, again after
# it is saved; the "Capture info" page shows the chart and a double click on
# it opens the "Big Chart" window. With GESTALO_SHOTS set to a folder, the
# two screens are saved there as pictures.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
shots=${GESTALO_SHOTS:-}
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }

xdotool mousemove 5 5
start_app capture 100 100 800 600
wait_window "^Select capture area" >/dev/null
wait_recording
# Left button held while the program records the press, then released.
hold_left() {
  xdotool mousemove "$1" "$2" mousedown 1
  wait_value EventNodes "$3"
  xdotool mouseup 1
  wait_value EventNodes $(($3 + 1))
}
hold_left 300 300 1
xdotool mousemove 500 400 click 3
wait_value EventNodes 4
xdotool type abc
wait_value EventNodes 10
hold_left 600 500 11
xdotool key Escape

dialog=$(wait_window "^Save as" 10)
# Twelve event bars, the two holds of the left button (the right click may
# be too short for a bar of its own) and nine white row markers.
dump_state
bars=$(value ChartBars)
[ "$bars" -ge 23 ] && [ "$bars" -le 24 ] || fail "chart after the recording holds $bars bars"$'\n'"$(cat "$state")"
last=$(grep -o 'time="[0-9]*"' "$state" | tail -n1 | tr -dc 0-9)
[ "$(value ChartMaximum)" = $((last + 1)) ] || fail "chart ends at $(value ChartMaximum), last event at $last"

save_into_folder "$dialog" "$E2E_TMP/charted"
wait_value ChartBars "$bars"
infoTab=$(value InfoTabCentre)
xdotool mousemove "${infoTab%,*}" "${infoTab#*,}" click 1
wait_value Page "Capture info"
wait_until 10 '[ -n "$(value ChartRect)" ]'
IFS=, read -r cx cy cw ch <<<"$(value ChartRect)"
[ "$ch" -ge 150 ] || fail "chart area only ${cw}x${ch}"
shot capture_info

xdotool mousemove $((cx + cw / 2)) $((cy + 12)) click --repeat 2 --delay 80 1
wait_value BigChart "1 1008x640"
shot big_chart
