#!/usr/bin/env bash
# The program starts with its maximized main window over the test display.
source "$GESTALO_E2E_LIB"

start_app
win=$(wait_window "^Orvanta GUI Simulation Editor \(Gestalo-GUI\)$")
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')

# The window is maximized and painted a moment after it is mapped.
maximized() { [ "$WIDTH" -ge $((screen_w * 9 / 10)) ] && [ "$HEIGHT" -ge $((screen_h * 8 / 10)) ]; }
for _ in $(seq 100); do
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # The empty document area shows the program's dark blue.
  colour=$(pixel_at $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))
  maximized && [ "$colour" = "51,51,153" ] && break
  sleep 0.1
done
maximized || fail "main window ${WIDTH}x${HEIGHT} is not maximized on ${screen_w}x${screen_h}"
[ "$colour" = "51,51,153" ] || fail "document area colour is $colour, expected 51,51,153"
echo "main window ${WIDTH}x${HEIGHT} at $X,$Y, background $colour"
