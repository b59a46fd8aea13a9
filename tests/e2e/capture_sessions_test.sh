#!/usr/bin/env bash
# Captures open side by side keep to themselves. A self capture run over an
# opened project records into a capture of its own: both saved, the project's
# files are unchanged and the self capture has its own pictures and log. Two
# projects edited side by side are saved each with its own edit only; closing
# one leaves the other's pictures shown and savable. Exit with an edit that is
# not on disk asks first: Discard keeps the files, Save writes the edit.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
studies="$E2E_TMP/studies"
mkdir -p "$studies"
tour="$studies/Tour"

# Checksums of a project's files: the documents, the snapshot index and every picture.
sums() { (cd "$1" && sha256sum "$(basename "$1")".{xml,tree,log} BitmapList images/*.jpg); }
# Only the snapshot index and the pictures.
picture_sums() { (cd "$1" && sha256sum BitmapList images/*.jpg); }

# The valid flags of the events in the tree file of the project $1, in event order ("0111").
valid_flags() { tr -d '\r' <"$1/$(basename "$1").tree" | sed -n 's/^\tvalid="\([01]\)"$/\1/p' | tr -d '\n'; }

# Waits for the message that the project in folder $1 was saved, and
# confirms it; then waits until it is gone, unless $2 is "last" (the program
# ends then, and a dump request would end it first).
confirm_saved() {
  wait_value ModalText "$1/$(basename "$1").xml successfully saved!" 20
  xdotool windowfocus --sync "$(wait_window "^Gestalo-GUI$")"
  xdotool key Return
  [ "${2:-}" = last ] || wait_until 10 '[ -z "$(value Modal)" ]'
}

# The frame "x,y,w,h" of the capture window captioned $1 (CaptureWindow=<frame> <active> <caption>).
frame_of() {
  grep '^CaptureWindow=' "$state" | cut -d= -f2- |
    awk -v caption="$1" '{ shown = $0; sub(/^[^ ]* [01] /, "", shown); if (shown == caption) print $1 }' | sed -n 1p
}

# Makes the capture window captioned $1 the active one by a click on its title bar.
activate() {
  local frame x y w h
  dump_state
  frame=$(frame_of "$1")
  [ -n "$frame" ] || fail "no capture window '$1': $(grep '^CaptureWindow=' "$state")"
  IFS=, read -r x y w h <<<"$frame"
  xdotool mousemove $((x + w / 2)) $((y + 8)) click 1
  wait_until 10 "grep -qxF 'CaptureWindow=$frame 1 $1' \"\$GESTALO_STATE_DUMP\""
}

# Presses the button of role $1 ("Save", "Discard") of the message waiting for an answer.
press_modal_button() {
  local x y w h
  IFS=, read -r x y w h <<<"$(grep -m1 "^ModalButton=$1 " "$state" | cut -d' ' -f2)"
  [ -n "$x" ] || fail "the message has no button $1: $(grep '^Modal' "$state")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

# Waits until the program has ended.
wait_exit() {
  for _ in $(seq 200); do
    kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  fail "the program is still running"
}

# Starts the program with the project $1 open and gives it the keyboard.
open_project() {
  start_app open "$1/$(basename "$1").xml"
  wait_until 20 "[ \"\$(value CaptureWindows)\" = 1 ] && [ \"\$(value EventNodes)\" = 4 ]"
  xdotool windowfocus --sync "$(wait_window "^Orvanta GUI Simulation Editor")"
}

# The project Tour: two clicks, four events, 800x600 pictures.
xdotool mousemove 5 5
start_app capture 100 100 800 600
wait_window "^Select capture area" >/dev/null
wait_recording
xdotool mousemove 300 300 click 1
wait_value EventNodes 2
xdotool mousemove 500 400 click 1
wait_value EventNodes 4
xdotool key Escape
save_into_folder "$(wait_window "^Save as" 10)" "$tour"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

# 1. A self capture over the opened project: two rows of its event tree
# clicked, then Capture > Pause Self Capture hands the records to a new window.
open_project "$tour"
sums "$tour" >"$E2E_TMP/tour.sums"
xdotool key ctrl+b
wait_value SelfCapture 1
clicked=()
for row in 1 2; do
  IFS=, read -r x y w h <<<"$(grep -m1 "^EventRow=$row " "$state" | cut -d' ' -f2)"
  [ -n "$x" ] || fail "no event row $row: $(grep '^EventRow=' "$state")"
  xdotool mousemove $((x + 40)) $((y + h / 2)) click 1
  clicked+=("x=\"$((x + 40))\" y=\"$((y + h / 2))\"")
done
choose_from_menu_bar Capture1 StopSelfCapture1
wait_until 10 '[ "$(value CaptureWindows)" = 2 ] && [ "$(value SelfCapture)" = 0 ]'
[ "$(frame_of Tour)" != "" ] || fail "the project's window lost its caption: $(grep '^Caption=' "$state")"
grep -q '^CaptureWindow=[^ ]* 1 .*\*$' "$state" || fail "the self capture is not the active, modified window: $(grep '^CaptureWindow=' "$state")"
# Saved: never saved before, so Save asks for a folder.
xdotool key ctrl+s
save_into_folder "$(wait_window "^Save as" 10)" "$studies/Self"
# The project saved again with Save, into its own folder.
choose_from_menu_bar Thumbs1 Tile1 Horizontally1
activate Tour
xdotool key ctrl+s
confirm_saved "$tour"
sums "$tour" | diff "$E2E_TMP/tour.sums" - >&2 || fail "the self capture changed the project's files"

self="$studies/Self"
count=$(sed -n 's/^<BitmapList ItemsCount="\([0-9]*\)".*/\1/p' "$self/BitmapList")
images=$(find "$self/images" -name '*.jpg' | wc -l)
[ "${count:-0}" -gt 0 ] && [ "$count" = "$images" ] || fail "self capture: BitmapList counts ${count:-none}, images/ holds $images"
# Whole-screen pictures of its own, not the project's 800x600 ones.
[ "$(identify -format '%wx%h' "$self/images/0.jpg")" = 1920x1080 ] || fail "self capture picture: $(identify "$self/images/0.jpg")"
for click in "${clicked[@]}"; do
  grep -q "event=\"LeftButtonDown\" $click " "$self/Self.xml" || fail "the click at $click is not in the self capture: $(cat "$self/Self.xml")"
done
# Its own log: its own start, none of the project's actions.
python3 - "$self/Self.log" "$tour/Tour.log" <<'PY' || fail "Self.log: $(cat "$self/Self.log")"
import sys
import xml.etree.ElementTree as ET
own, project = (ET.parse(path).getroot() for path in sys.argv[1:])
assert own.find("startTime").get("t") != project.find("startTime").get("t")
assert len(project.find("simActions")) == 4
assert len(own.find("simActions")) == 0
PY
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

# 2. Two projects side by side, Tour and its copy Walk, opened with Open...
walk="$studies/Walk"
cp -r "$tour" "$walk"
for ext in xml tree log bmp; do mv "$walk/Tour.$ext" "$walk/Walk.$ext"; done
open_project "$tour"
xdotool key ctrl+o
xdotool windowfocus --sync "$(wait_window "^Open" 10)"
xdotool type --delay 20 "$walk/Walk.xml"
xdotool key Return
wait_until 20 '[ "$(value CaptureWindows)" = 2 ] && grep -q "^CaptureWindow=[^ ]* 1 Walk$" "$GESTALO_STATE_DUMP"'
choose_from_menu_bar Thumbs1 Tile1 Horizontally1
# Walk's third event and Tour's first are marked non-valid.
activate Walk
mark_event_nonvalid 2
wait_until 10 'grep -q "^CaptureWindow=[^ ]* 1 Walk\*$" "$GESTALO_STATE_DUMP"'
activate 'Tour'
mark_event_nonvalid 0
wait_until 10 'grep -q "^CaptureWindow=[^ ]* 1 Tour\*$" "$GESTALO_STATE_DUMP"'
grep -q '^CaptureWindow=[^ ]* 0 Walk\*$' "$state" || fail "Walk's edit got lost: $(grep '^CaptureWindow=' "$state")"
xdotool key ctrl+s
confirm_saved "$tour"
activate 'Walk*'
xdotool key ctrl+s
confirm_saved "$walk"
[ "$(valid_flags "$tour")" = 0111 ] || fail "Tour.tree valid flags: $(valid_flags "$tour")"
[ "$(valid_flags "$walk")" = 1101 ] || fail "Walk.tree valid flags: $(valid_flags "$walk")"

# Closing Walk leaves Tour with its pictures, on the screen and in a save.
activate "$tour/Tour.xml"
dump_state
IFS=, read -r x y w h <<<"$(grep -m1 '^EventRow=0 ' "$state" | cut -d' ' -f2)"
xdotool mousemove $((x + 40)) $((y + h / 2)) click 1
wait_until 10 '[ "$(value BeforeImageNumber)" -ge 0 ] && grep -q "^StripItem=" "$GESTALO_STATE_DUMP"'
grep -E '^(StripItem|BeforeImageNumber|Preview)=' "$state" >"$E2E_TMP/tour_pictures.txt"
picture_sums "$tour" >"$E2E_TMP/tour_pictures.sums"
activate "$walk/Walk.xml"
choose_from_menu_bar Capture1 Close1
wait_until 10 '[ "$(value CaptureWindows)" = 1 ] && [ -n "$(frame_of "$tour/Tour.xml")" ]'
dump_state
IFS=, read -r x y w h <<<"$(grep -m1 '^EventRow=0 ' "$state" | cut -d' ' -f2)"
[ -n "$x" ] || fail "Tour's events are not shown: $(cat "$state")"
xdotool mousemove $((x + 40)) $((y + h / 2)) click 1
wait_until 10 '[ "$(value BeforeImageNumber)" -ge 0 ] && grep -q "^StripItem=" "$GESTALO_STATE_DUMP"'
grep -E '^(StripItem|BeforeImageNumber|Preview)=' "$state" | diff "$E2E_TMP/tour_pictures.txt" - >&2 ||
  fail "Tour's pictures changed when Walk was closed"
mark_event_nonvalid 1
wait_until 10 'grep -q "^CaptureWindow=[^ ]* 1 .*Tour.xml\*$" "$GESTALO_STATE_DUMP"'
xdotool key ctrl+s
confirm_saved "$tour"
[ "$(valid_flags "$tour")" = 0011 ] || fail "Tour.tree valid flags after closing Walk: $(valid_flags "$tour")"
picture_sums "$tour" | diff "$E2E_TMP/tour_pictures.sums" - >&2 || fail "Tour's pictures were not saved again as they were"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

# 3. Exit with an edit not on disk: the question names the project. Discard
# leaves the files as they are; Save writes the edit.
for answer in Discard Save; do
  sums "$tour" >"$E2E_TMP/tour.sums"
  open_project "$tour"
  mark_event_nonvalid 3
  wait_until 10 'grep -q "^CaptureWindow=[^ ]* 1 Tour\*$" "$GESTALO_STATE_DUMP"'
  xdotool key ctrl+e
  wait_value ModalText 'Save the capture "Tour" before closing?' 10
  press_modal_button "$answer"
  if [ "$answer" = Save ]; then
    confirm_saved "$tour" last
    wait_exit
    [ "$(valid_flags "$tour")" = 0010 ] || fail "Tour.tree valid flags after Save: $(valid_flags "$tour")"
  else
    wait_exit
    sums "$tour" | diff "$E2E_TMP/tour.sums" - >&2 || fail "Discard changed the project's files"
  fi
done
echo "self capture kept apart from Tour; Tour and Walk saved with their own edits; Exit asked, Discard and Save kept to"
