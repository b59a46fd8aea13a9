#!/usr/bin/env bash
# A recorded and saved capture is opened again and played as a storyboard:
# the window lies over the recorded area, each slide is its event's before
# image on the screen pixels it was taken from, with the hot area drawn,
# and the arrow keys step through the events.
source "$GESTALO_E2E_LIB"

state="$E2E_TMP/state.txt"
export GESTALO_STATE_DUMP="$state"
project="$E2E_TMP/board"
left=100 top=100

xdotool mousemove 5 5
start_app capture $left $top 800 600
wait_window "^Select capture area" >/dev/null
wait_recording
xdotool mousemove 300 300 click 1
wait_value EventNodes 2
xdotool mousemove 500 400 click 1
wait_value EventNodes 4
xdotool key Escape
save_into_folder "$(wait_window "^Save as" 10)" "$project"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true

# As the editor leaves it: events 1 to 4 show pictures 0 to 3, and event 2
# has a hot area. Pictures that differ from each other, so that a slide
# shows which one it is.
[ "$(grep -c '^<Snap ' "$project/BitmapList")" -ge 4 ] || fail "fewer than 4 snapshots: $(cat "$project/BitmapList")"
for i in 0 1 2 3; do
  # A gradient under a checkerboard: a slide shifted by a few pixels differs all over.
  convert -size 800x600 "gradient:rgb($((60 * i)),80,200)-rgb(250,$((200 - 40 * i)),40)" \
    \( -size 800x600 pattern:checkerboard \) -compose multiply -composite \
    -fill white -draw "rectangle $((50 + 150 * i)),60 $((150 + 150 * i)),160" -quality 92 "$project/images/$i.jpg"
done
awk 'BEGIN { n = -1 }
  /^event\r?$/ { n++ }
  /^\tbefore=""/ { sub(/before=""/, "before=\"" n ".jpg\"") }
  n == 1 && /^\tx1=""/ { sub(/""/, "\"300\"") }
  n == 1 && /^\ty1=""/ { sub(/""/, "\"250\"") }
  n == 1 && /^\tx2=""/ { sub(/""/, "\"400\"") }
  n == 1 && /^\ty2=""/ { sub(/""/, "\"330\"") }
  { print }' "$project/board.tree" >"$E2E_TMP/board.tree"
mv "$E2E_TMP/board.tree" "$project/board.tree"
[ "$(grep -c 'before="[0-3].jpg"' "$project/board.tree")" = 4 ] || fail "tree not prepared: $(cat "$project/board.tree")"

start_app open "$project/board.xml"
wait_until 15 '[ "$(value CaptureWindows)" = 1 ] && [ "$(value EventNodes)" = 4 ]'
xdotool windowfocus --sync "$(wait_window "^Orvanta GUI Simulation Editor")"
xdotool key ctrl+p
board=$(wait_window "^FormStoryBoarding$")
wait_value StoryboardLabel "1 / 4"
[ "$(value StoryboardGeometry)" = "$left,$top,800,600" ] || fail "storyboard at $(value StoryboardGeometry)"
[ "$(value Modal)" = FormStoryBoarding ] || fail "not modal: $(value Modal)"

# Differing pixels between the screen over the capture area and a picture.
differing() {
  import -window root -crop "800x600+$left+$top" +repage "$E2E_TMP/screen.png"
  # compare exits 1 when the pictures differ: the count is what matters.
  { compare -metric AE -fuzz 6% "$E2E_TMP/screen.png" "$1" null: 2>&1 || true; } | cut -d' ' -f1
}
# The slide of event $1 (1-based) is on the screen: its picture shows, pixel
# for pixel, and another one does not.
expect_slide() {
  local event=$1 picture=$(($1 - 1)) other=$(($1 % 4)) same wrong
  wait_until 10 "[ \"\$(value StoryboardLabel)\" = '$event / 4' ] && [ \"\$(value StoryboardShown)\" = '$picture.jpg' ]"
  same=$(differing "$project/images/$picture.jpg")
  wrong=$(differing "$project/images/$other.jpg")
  # The hot area's outline and hatch on slide 2 differ from the picture.
  [ "$same" -lt 4000 ] || fail "slide $event: $same pixels differ from $picture.jpg"
  [ "$wrong" -gt 100000 ] || fail "slide $event: only $wrong pixels differ from $other.jpg"
}

xdotool windowfocus --sync "$board"
expect_slide 1
xdotool key Right
expect_slide 2
# Hot area (300, 250)-(400, 330) on the screen: the outline is black where
# it was drawn, hatch lines in the snapshot's colour inside it.
[ "$(pixel_at 300 290)" = "0,0,0" ] || fail "no hot-area outline at 300,290: $(pixel_at 300 290)"
[ "$(pixel_at 400 290)" = "0,0,0" ] || fail "no hot-area outline at 400,290: $(pixel_at 400 290)"
import -window root -crop 99x79+301+251 +repage "$E2E_TMP/hot.png"
hatch=$(convert "$E2E_TMP/hot.png" -fill black +opaque "rgb(255,0,0)" -format '%[fx:mean.r*w*h]' info:)
[ "${hatch%.*}" -gt 200 ] || fail "no red hatch inside the hot area ($hatch pixels)"
mkdir -p "${GESTALO_SHOTS:-$E2E_TMP/shots}"
import -window root "${GESTALO_SHOTS:-$E2E_TMP/shots}/storyboard_slide_hot_area.png"

xdotool key Left
expect_slide 1
xdotool key Right Right Right
expect_slide 4
xdotool key Right
expect_slide 4

# The navigation bar comes up near the bottom edge and goes again higher up.
xdotool mousemove 500 $((top + 590))
wait_value StoryboardNavigation 1
import -window root "${GESTALO_SHOTS:-$E2E_TMP/shots}/storyboard_navigation.png"
xdotool mousemove 500 $((top + 300))
wait_value StoryboardNavigation 0

xdotool key Escape
wait_until 10 '[ -z "$(value StoryboardLabel)" ] && [ "$(value MainWindowVisible)" = 1 ]'
[ -z "$(value Modal)" ] || fail "still modal: $(value Modal)"
echo "storyboard of 4 slides over ($left, $top) stepped with the arrow keys"
