#!/usr/bin/env bash
# Without any display the program explains what to do and exits with status 2.
source "$GESTALO_E2E_LIB"

set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$GESTALO_BIN" 2>&1)
status=$?
set -e
[ "$status" = 2 ] || fail "exit status $status without a display, expected 2"
grep -q "needs an X11 display" <<<"$out" || fail "unexpected message: $out"
grep -q "Xvfb" <<<"$out" || fail "message does not say how to run under Xvfb: $out"
