#!/usr/bin/env bash
# A recording started from the command line is saved through the save dialog
# into a new folder whose name is not ASCII; the files hold what was recorded,
# and the folder opens again as the same capture, shown under its own name.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
name="Prüfung Café"
project="$E2E_TMP/studies/$name"
mkdir -p "$E2E_TMP/studies"
bin=$(dirname "$GESTALO_BIN")
# The outside click below is recorded as an ordinary one only with this setting.
grep -q ' iOOA="2"' "$bin/DefaultSettings.ini" || fail "starter settings no longer keep iOOA 2"

xdotool mousemove 5 5
start_app capture 100 100 800 600
wait_window "^Select capture area" >/dev/null
# One second to act on the arguments, then "Press Esc to stop.", 3, 2, 1.
wait_recording
xdotool mousemove 300 300 click 1
wait_value EventNodes 2
xdotool mousemove 1500 900 click 1 # outside the area
wait_value EventNodes 4
xdotool type xy
wait_value EventNodes 8
xdotool key Escape

dialog=$(wait_window "^Save as" 10)
# What the program holds before anything is written or read back.
dump_state
[ "$(value Modal)" = "Save as..." ] || fail "modal window: $(value Modal)"
grep '^Event=' "$state" >"$E2E_TMP/recorded_events.txt"
grep '^Simulation=' "$state" | cut -d= -f2- >"$E2E_TMP/recorded_simulation.txt"
grep -q '^Event=.* type="LeftButtonDown" .* x="1500" y="900" ' "$state" ||
  fail "the click outside the area was not recorded as a click: $(grep '^Event=' "$state")"

save_into_folder "$dialog" "$project"

for entry in "$name.xml" "$name.tree" "$name.log" "$name.bmp" BitmapList SystemProfile.ini images/0.jpg; do
  [ -e "$project/$entry" ] || fail "$entry missing from the project folder: $(ls -R "$project")"
done
xml="$project/$name.xml"
head -n1 "$xml" | grep -q $'^<simulation id=".*\r$' || fail "N.xml does not start with a CR LF header line"
tr -d '\r' <"$xml" | diff "$E2E_TMP/recorded_simulation.txt" - >&2 || fail "N.xml differs from the recorded document"
[ "$(grep -c '^<task ' "$xml")" = 8 ] || fail "N.xml holds $(grep -c '^<task ' "$xml") task lines for 8 events"
[ "$(grep -c '<action id="event' "$project/$name.log")" = 8 ] || fail "report log: $(cat "$project/$name.log")"
grep -q '<action id="event0" type="mousePress"' "$project/$name.log" || fail "report log lacks the first click"
cmp -s "$bin/SystemProfile.ini" "$project/SystemProfile.ini" || fail "SystemProfile.ini: $(cat "$project/SystemProfile.ini")"
grep -q 'ScreenResolutionX="1920"' "$project/SystemProfile.ini" || fail "SystemProfile.ini lacks its attributes"

listed=$(grep -c '^<Snap ' "$project/BitmapList")
images=$(find "$project/images" -name '*.jpg' | wc -l)
[ "$listed" -gt 0 ] && [ "$listed" = "$images" ] || fail "BitmapList lists $listed snapshots, images/ holds $images"
sizes=$(identify -format '%wx%h\n' "$project"/images/*.jpg | sort | uniq -c | awk '{ print $1, $2 }')
[ "$sizes" = "$images 800x600" ] || fail "snapshot sizes (count size): $sizes"
file "$project/$name.bmp" | grep -q "PC bitmap" || fail "N.bmp is not a Windows bitmap: $(file "$project/$name.bmp")"
[ "$(identify -format '%wx%h' "$project/$name.bmp")" = 800x600 ] || fail "N.bmp: $(identify "$project/$name.bmp" 2>&1)"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

start_app open "$xml"
wait_until 15 '[ "$(value CaptureWindows)" = 1 ] && [ "$(value EventNodes)" -gt 0 ]'
grep '^Event=' "$state" | diff "$E2E_TMP/recorded_events.txt" - >&2 || fail "opened events differ from the recorded ones"
grep '^Simulation=' "$state" | cut -d= -f2- | diff "$E2E_TMP/recorded_simulation.txt" - >&2 ||
  fail "opened document differs from the recorded one"
[ "$(value Preview)" = 800x600 ] || fail "opened preview: $(value Preview)"
[ "$(value Caption)" = "$name" ] || fail "caption: $(value Caption)"
[ "$(value LabelFilepath)" = "$xml" ] || fail "path label: $(value LabelFilepath)"
# "Save as..." starts in the project's folder.
xdotool windowfocus --sync "$(wait_window "^Orvanta GUI Simulation Editor")"
xdotool key ctrl+shift+s
wait_value Modal "Save as..."
[ "$(value ModalDirectory)" = "$project" ] || fail "save dialog starts in $(value ModalDirectory)"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

# "edit" opens the project with a task model in its task tree.
cat >"$E2E_TMP/model.usi" <<'MODEL'
<TaskModel name="Shop"><Task name="Pay"><Task name="Card"/><Task name="Confirm"/></Task></TaskModel>
MODEL
start_app edit "$xml" "$E2E_TMP/model.usi"
wait_until 15 '[ "$(value TaskNodes)" -gt 0 ]'
[ "$(value EventNodes)" = 8 ] || fail "edit opened $(value EventNodes) events"
diff - <(grep '^Task=' "$state" | cut -d= -f2-) >&2 <<'TREE' || fail "task tree differs from the model"
TaskModel
  name="Shop"
  Task
    name="Pay"
    Task
      name="Card"
    Task
      name="Confirm"
TREE
echo "saved and reopened 8 events, $listed snapshots of 800x600 in '$name'; task model of 8 nodes"
