#!/usr/bin/env bash
# A recording started from the command line is saved through the save dialog
# into a new folder, and the folder opens again as the same capture.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
project="$E2E_TMP/studies/Checkout"
mkdir -p "$E2E_TMP/studies"


xdotool mousemove 5 5
start_app capture 100 100 800 600
wait_window "Select capture area" >/dev/null
# One second to act on the arguments, then "Press Esc to stop.", 3, 2, 1.
wait_recording
xdotool mousemove 300 300 click 1
sleep 0.3
xdotool mousemove 1500 900 click 1 # outside the area
sleep 0.3
xdotool type xy
sleep 0.3
xdotool key Escape

dialog=$(wait_window "Save as" 10)
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$project"
xdotool key Return
message=$(wait_window "Gestalo-GUI" 20)
sleep 0.3
xdotool windowfocus --sync "$message"
xdotool key Return
sleep 0.5

for entry in Checkout.xml Checkout.tree Checkout.log Checkout.bmp BitmapList SystemProfile.ini images/0.jpg; do
  [ -e "$project/$entry" ] || fail "$entry missing from the project folder: $(ls -R "$project")"
done
listed=$(grep -c '^<Snap ' "$project/BitmapList")
images=$(ls "$project/images" | grep -c '\.jpg$')
[ "$listed" -gt 0 ] && [ "$listed" = "$images" ] || fail "BitmapList lists $listed snapshots, images/ holds $images"
head -n1 "$project/Checkout.xml" | grep -q $'^<simulation id=".*\r$' || fail "N.xml does not start with a CR LF header line"
[ "$(tail -n1 "$project/Checkout.xml" | tr -d '\r')" = "</simulation>" ] || fail "N.xml not closed"
file "$project/Checkout.bmp" | grep -q "PC bitmap" || fail "N.bmp is not a Windows bitmap: $(file "$project/Checkout.bmp")"
grep -q '<action id="event0" type="mousePress"' "$project/Checkout.log" || fail "report log lacks the first click"

dump_state
saved_events=$(value EventNodes)
[ "$saved_events" = 8 ] || fail "expected 8 events after saving, found $saved_events"
grep '^Event=' "$state" >"$E2E_TMP/saved_events.txt"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

start_app open "$project/Checkout.xml"
for _ in $(seq 60); do
  sleep 0.2
  dump_state
  [ "$(value CaptureWindows)" = 1 ] && [ -n "$(value EventNodes)" ] && [ "$(value EventNodes)" != 0 ] && break
done
[ "$(value EventNodes)" = "$saved_events" ] || fail "opened capture has $(value EventNodes) events, saved $saved_events"
grep '^Event=' "$state" | diff - "$E2E_TMP/saved_events.txt" >/dev/null || fail "opened events differ from the saved ones"
[ "$(value Preview)" = 800x600 ] || fail "opened preview: $(value Preview)"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

# "edit" opens the project with a task model in its task tree.
cat >"$E2E_TMP/model.usi" <<'MODEL'
<TaskModel name="Shop"><Task name="Pay"><Task name="Card"/><Task name="Confirm"/></Task></TaskModel>
MODEL
start_app edit "$project/Checkout.xml" "$E2E_TMP/model.usi"
for _ in $(seq 60); do
  sleep 0.2
  dump_state
  [ -n "$(value TaskNodes)" ] && [ "$(value TaskNodes)" != 0 ] && break
done
[ "$(value EventNodes)" = "$saved_events" ] || fail "edit opened $(value EventNodes) events"
[ "$(value TaskNodes)" -ge 3 ] || fail "task tree holds $(value TaskNodes) nodes"
echo "saved and reopened $saved_events events, $listed snapshots; task model with $(value TaskNodes) nodes"
