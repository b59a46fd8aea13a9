#!/usr/bin/env bash
# A recorded and saved capture is opened with "edit" and a task model; events
# are dragged from the event tree onto tasks, Ctrl+Alt+S saves, and the
# written files list every mapped event under its task and parse as XML.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
name=Shop
project="$E2E_TMP/$name"

open_capture_area_form
start_recording
record_clicks_and_keys
xdotool key Escape
dialog=$(wait_window "^Save as" 10)
save_into_folder "$dialog" "$project"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

model="$E2E_TMP/T.usi"
cat >"$model" <<'MODEL'
<?xml version="1.0" encoding="UTF-8"?>
<taskmodel id="shop" name="Shop">
  <task id="t1" name="Log in" type="interaction"/>
  <task id="t2" name="Pay" type="abstraction">
    <task id="t3" name="Card" type="interaction"/>
  </task>
  <enabling><source sourceId="t1"/><target targetId="t2"/></enabling>
</taskmodel>
MODEL

# The viewer "notepad" opens: a stand-in that notes what it was given.
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/xdg-open" <<VIEWER
#!/bin/sh
printf '%s\n' "\$1" >>"$E2E_TMP/opened.txt"
VIEWER
chmod +x "$E2E_TMP/bin/xdg-open"
PATH="$E2E_TMP/bin:$PATH" start_app edit "$project/$name.xml" "$model"
wait_until 20 '[ "$(value EventNodes)" = 8 ] && grep -q "^TaskRow=.* task: Card$" "$GESTALO_STATE_DUMP"'
xdotool windowfocus --sync "$(wait_window "^Orvanta GUI Simulation Editor")"

# Centre of the first row whose caption matches $2 among the $1 lines
# (<key>=<path> x,y,w,h <caption>).
centre() {
  # Every stage reads all its input: a stage quitting early would break the pipe of the one before.
  grep "^$1=" "$GESTALO_STATE_DUMP" | cut -d' ' -f2- | grep -E "^[0-9-]+,[0-9-]+,[0-9]+,[0-9]+ $2\$" | sed -n 1p |
    awk '{ split($1, r, ","); print int(r[1] + r[3] / 2), int(r[2] + r[4] / 2) }'
}
# The number the event of the row matching $1 carries (its caption starts with it).
event_number() { grep "^EventRow=" "$GESTALO_STATE_DUMP" | cut -d' ' -f3- | grep -E "$1" | sed -n 1p | cut -d' ' -f1; }

# Presses on $1 $2, moves in steps to $3 $4 and lets go there.
drag() {
  local x=$1 y=$2 tx=$3 ty=$4 i
  xdotool mousemove --sync "$x" "$y" mousedown 1
  for i in $(seq 1 12); do
    xdotool mousemove --sync $((x + (tx - x) * i / 12)) $((y + (ty - y) * i / 12))
  done
  xdotool mouseup 1
}

dump_state
read -r ax ay <<<"$(centre EventRow '[0-9]+ LeftButtonDown .*')"
read -r bx by <<<"$(centre EventRow '[0-9]+ RightButtonDown .*')"
read -r kx ky <<<"$(centre EventRow '[0-9]+ KeyDown .*')"
read -r login_x login_y <<<"$(centre TaskRow 'task: Log in')"
[ -n "$ax" ] && [ -n "$bx" ] && [ -n "$kx" ] && [ -n "$login_x" ] ||
  fail "rows not found in: $(grep 'Row=' "$state")"
first=$(event_number 'LeftButtonDown')
second=$(event_number 'RightButtonDown')
key=$(event_number 'KeyDown')

# Two events selected in the order right click, left click, dragged together.
xdotool mousemove --sync "$bx" "$by" click 1
xdotool keydown ctrl mousemove --sync "$ax" "$ay" click 1 keyup ctrl
drag "$ax" "$ay" "$login_x" "$login_y"
wait_until 10 '[ "$(grep -c "^Processed=" "$GESTALO_STATE_DUMP")" = 3 ]'
# Then one more onto the nested task, which moved down with the rows added above it.
read -r card_x card_y <<<"$(centre TaskRow 'task: Card')"
[ -n "$card_x" ] || fail "no row of the task Card: $(grep '^TaskRow=' "$state")"
xdotool mousemove --sync "$kx" "$ky" click 1
drag "$kx" "$ky" "$card_x" "$card_y"
wait_until 10 '[ "$(grep -c "^Processed=" "$GESTALO_STATE_DUMP")" = 4 ]'
grep -q "^TaskRow=.* $second RightButtonDown " "$state" || fail "mapped event not shown: $(grep '^TaskRow=' "$state")"

xdotool key ctrl+alt+s
wait_value ModalText "Would you like to see the result in notepad?" 15
xdotool key Return
wait_until 10 '[ -s "$E2E_TMP/opened.txt" ]'
[ "$(cat "$E2E_TMP/opened.txt")" = "file://$project/${name}_scenario.xml" ] || fail "viewer opened: $(cat "$E2E_TMP/opened.txt")"

for file in "$name.events" "$name.usi" _scenario.xml "${name}_scenario.xml" "$name.tree"; do
  [ -s "$project/$file" ] || fail "$file missing: $(ls "$project")"
done
cmp -s "$project/_scenario.xml" "$project/${name}_scenario.xml" || fail "the two scenario files differ"
# Every file written as XML parses.
for file in "$name.events" "$name.usi" "${name}_scenario.xml" "$name.log"; do
  if command -v xmllint >/dev/null; then
    xmllint --noout "$project/$file" 2>"$E2E_TMP/xml.err" || fail "$file: $(cat "$E2E_TMP/xml.err")"
  else
    python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$project/$file" ||
      fail "$file does not parse"
  fi
done

# The scenario lists the mapped events under their tasks, in mapping order.
listed=$(python3 - "$project/${name}_scenario.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
for rule in ET.parse(sys.argv[1]).getroot().iter("taskrule"):
    print(rule.get("id"), " ".join(e.get("id") for e in rule.iter("event")))
PY
)
expected="t1 event$second event$first
t2 
t3 event$key"
[ "$listed" = "$expected" ] || fail "scenario lists:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected"

# N.events: the simulation header, the mapped events in mapping order, the closing line.
tr -d '\r' <"$project/$name.events" >"$E2E_TMP/events.txt"
head -n1 "$E2E_TMP/events.txt" | grep -q '^<simulation id="' || fail "N.events header: $(head -n1 "$E2E_TMP/events.txt")"
ids=$(grep -o 'id="event[0-9]*"' "$E2E_TMP/events.txt" | tr '\n' ' ')
[ "$ids" = "id=\"event$second\" id=\"event$first\" id=\"event$key\" " ] || fail "N.events events: $ids"
[ "$(tail -n1 "$E2E_TMP/events.txt")" = "</simulation>" ] || fail "N.events not closed"
# The model with its mapped events: the nested task holds the key event.
python3 - "$project/$name.usi" "$key" <<'PY' || fail "N.usi: $(cat "$project/$name.usi")"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
card = [t for t in root.iter("task") if t.get("id") == "t3"][0]
assert [e.get("id") for e in card.iter("event")] == ["event" + sys.argv[2]]
PY
echo "mapped events $second, $first onto t1 and $key onto t3; scenario and model written"
