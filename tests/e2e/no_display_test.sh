#!/usr/bin/env bash
# Without a display, or with a DISPLAY that names no X server (left from an
# ssh session, a stopped virtual server), the program explains what to do and
# exits with status 2; commands that need no display still run.
source "$GESTALO_E2E_LIB"

# A display number nobody serves here.
unreachable=""
for n in 9999 9998 9997 9996 9995; do
  if ! xdpyinfo -display ":$n" >/dev/null 2>&1; then
    unreachable=":$n"
    break
  fi
done
[ -n "$unreachable" ] || fail "every display tried answers"

# name | DISPLAY ("-" for unset) | arguments | status | texts the output must hold, separated by ";"
cases=(
  "no DISPLAY|-||2|needs an X11 display, and DISPLAY is not set;Xvfb :99"
  "unreachable DISPLAY|$unreachable||2|needs an X11 display, and no X server answers at DISPLAY=$unreachable;Xvfb :99"
  "recover without DISPLAY|-|recover|0|"
  "recover with an unreachable DISPLAY|$unreachable|recover|0|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name display arguments expected texts <<<"$row"
  if [ "$display" = - ]; then
    set -- env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
  else
    set -- env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display"
  fi
  set +e
  # shellcheck disable=SC2086 # the arguments are words
  out=$("$@" "$GESTALO_BIN" $arguments 2>&1)
  status=$?
  set -e
  [ "$status" = "$expected" ] || fail "$name: exit status $status, expected $expected: $out"
  IFS=';' read -r -a wanted <<<"$texts"
  for text in "${wanted[@]}"; do
    grep -qF -- "$text" <<<"$out" || fail "$name: output lacks \"$text\": $out"
  done
  # The toolkit never got as far as its own complaint.
  if grep -qiE "platform plugin|could not connect to display|core dumped" <<<"$out"; then
    fail "$name: the toolkit's failure shows: $out"
  fi
  if [ "$expected" = 0 ] && [ -n "$out" ]; then
    fail "$name: printed something although no journal is left: $out"
  fi
done
