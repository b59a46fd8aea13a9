#!/usr/bin/env bash
# A project opened after a recording of another capture is saved with its
# own report log, not with the recording's; a project without one gets none.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
studies="$E2E_TMP/studies"
mkdir -p "$studies"

# Waits until the dump's value $1 is $2, up to $3 s.
wait_value() {
  local timeout=${3:-20}
  for _ in $(seq $((timeout * 5))); do
    dump_state
    [ "$(value "$1")" = "$2" ] && return 0
    sleep 0.2
  done
  fail "$1 is '$(value "$1")', expected '$2' within ${timeout}s"
}

# Waits until the capture holds $1 activity lines: the recorder has seen the input so far.
wait_activities() {
  for _ in $(seq 100); do
    dump_state
    [ "$(grep -c '^Activity=' "$state")" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the capture holds $(grep -c '^Activity=' "$state") activity lines, expected $1"
}

# Records a capture started from the command line: a click at each "x,y"
# given, then Esc, which brings up the save dialog.
record() {
  local clicks=0 point
  xdotool mousemove 5 5
  wait_window "Select capture area" >/dev/null
  wait_recording
  for point in "$@"; do
    xdotool mousemove "${point%,*}" "${point#*,}" click 1
    clicks=$((clicks + 1))
    wait_activities $((clicks * 2))
  done
  xdotool key Escape
}

# Answers the save dialog with the folder $1 and confirms the message that follows.
save_as() {
  local dialog message
  dialog=$(wait_window "^Save as" 10)
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$1"
  xdotool key Return
  message=$(wait_window "^Gestalo-GUI$" 20)
  xdotool windowfocus --sync "$message"
  xdotool key Return
  local name
  name=$(basename "$1")
  [ -f "$1/$name.xml" ] || fail "$1 was not saved: $(ls -R "$1" 2>&1)"
}

# Capture > Close, through the menu bar: the command has no working shortcut.
close_capture() {
  xdotool windowfocus --sync "$1"
  choose_from_menu_bar Capture1 Close1
  wait_value CaptureWindows 0
}

# Capture > Open... (Ctrl+O) with the project file $2, which holds B's events.
open_project() {
  local main=$1 dialog
  xdotool windowfocus --sync "$main"
  xdotool key ctrl+o
  dialog=$(wait_window "^Open" 10)
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_value EventNodes "$b_events"
}

# Project B: its own recording and log.
start_app capture 100 100 800 600
record 300,300
save_as "$studies/B"
dump_state
b_events=$(value EventNodes)
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
grep -q 'type="mousePress"' "$studies/B/B.log" || fail "B.log lacks its click: $(cat "$studies/B/B.log")"
cp -r "$studies/B" "$studies/NoLog"
mv "$studies/NoLog/B.xml" "$studies/NoLog/NoLog.xml"
for ext in tree bmp tsk events; do
  if [ -e "$studies/NoLog/B.$ext" ]; then mv "$studies/NoLog/B.$ext" "$studies/NoLog/NoLog.$ext"; fi
done
rm "$studies/NoLog/B.log"

# Capture A is recorded and saved, then B is opened and saved as C (Save as...).
start_app capture 100 100 800 600
record 500,400 600,450
save_as "$studies/A"
dump_state
[ "$(value EventNodes)" != "$b_events" ] || fail "A and B have as many events: opening B could not be told apart"
cmp -s "$studies/A/A.log" "$studies/B/B.log" && fail "A and B have the same log: the comparison would prove nothing"
main=$(wait_window "Orvanta GUI Simulation Editor")
close_capture "$main"
open_project "$main" "$studies/B/B.xml"
xdotool windowfocus --sync "$main" key ctrl+shift+s
save_as "$studies/C"
cmp "$studies/C/C.log" "$studies/B/B.log" >&2 || fail "C.log is not B's log: $(diff "$studies/B/B.log" "$studies/C/C.log")"

# A project without a log is saved without one.
close_capture "$main"
open_project "$main" "$studies/NoLog/NoLog.xml"
xdotool windowfocus --sync "$main" key ctrl+shift+s
save_as "$studies/D"
[ -e "$studies/D/D.log" ] && fail "D got a log although NoLog has none: $(cat "$studies/D/D.log")"
echo "opened projects were saved with their own report logs"
