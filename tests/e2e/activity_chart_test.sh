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

# The bars a chart of the simulation document in file $1 holds, one a line
# as the state dump lists them: an event bar per recorded button or key
# event, after each press the span to the next release of its button, then
# a white marker per row.
expected_bars() {
  python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
rows = {"LeftButtonDown": 25, "LeftButtonUp": 40, "RightButtonDown": 70, "RightButtonUp": 85,
        "MiddleButtonDown": 115, "MiddleButtonUp": 130, "KeyDown": 160, "KeyUp": 175}
events = [(e.get("event"), int(e.get("time"))) for e in ET.parse(sys.argv[1]).getroot()]
for i, (kind, time) in enumerate(events):
    if kind not in rows:
        continue
    print("%d,%d %d %s" % (time, time + 1, rows[kind], kind))
    if kind.endswith("ButtonDown"):
        release = kind.replace("Down", "Up")
        later = [t for k, t in events[i + 1:] if k == release]
        if later and later[0] > time:
            print("%d,%d 5 Sum Mouse Activity" % (time, later[0]))
for kind, row in list(rows.items()) + [("Joystick Activity", 190)]:
    print("0,1 %d %s" % (row, kind))
PY
}
bars_of() { grep "^$1=" "$state" | cut -d= -f2-; }

dialog=$(wait_window "^Save as" 10)
# Twelve event bars, the two holds of the left button (the right click may
# be too short for a bar of its own) and nine white row markers.
dump_state
bars=$(value ChartBars)
[ "$bars" -ge 23 ] && [ "$bars" -le 24 ] || fail "chart after the recording holds $bars bars"$'\n'"$(cat "$state")"
last=$(grep -o 'time="[0-9]*"' "$state" | tail -n1 | tr -dc 0-9)
[ "$(value ChartMaximum)" = $((last + 1)) ] || fail "chart ends at $(value ChartMaximum), last event at $last"
grep '^Simulation=' "$state" | cut -d= -f2- >"$E2E_TMP/recorded.xml"
bars_of ChartBar | diff <(expected_bars "$E2E_TMP/recorded.xml") - >&2 || fail "chart after the recording differs from the recorded document"

# Saved, the chart shows the saved document.
save_into_folder "$dialog" "$E2E_TMP/charted"
dump_state
bars_of ChartBar | diff <(expected_bars "$E2E_TMP/charted/charted.xml") - >&2 || fail "chart after the save differs from the saved document"
infoTab=$(value InfoTabCentre)
xdotool mousemove "${infoTab%,*}" "${infoTab#*,}" click 1
wait_value Page "Capture info"
wait_until 10 '[ -n "$(value ChartRect)" ]'
IFS=, read -r cx cy cw ch <<<"$(value ChartRect)"
[ "$ch" -ge 150 ] || fail "chart area only ${cw}x${ch}"
shot capture_info

# The Big Chart holds the same bars.
xdotool mousemove $((cx + cw / 2)) $((cy + 12)) click --repeat 2 --delay 80 1
wait_value BigChart "1 1008x640"
bars_of BigChartBar | diff <(bars_of ChartBar) - >&2 || fail "the Big Chart's bars differ from the capture window's"
shot big_chart
