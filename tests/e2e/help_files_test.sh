#!/usr/bin/env bash
# The user guide and the tutorial video stand beside the executable, readable.
source "$GESTALO_E2E_LIB"

bin=$(dirname "$GESTALO_BIN")
pages=$(pdfinfo "$bin/Gestalo-GUI.pdf" | awk '/^Pages:/ { print $2 }')
[ "${pages:-0}" -ge 3 ] || fail "user guide has ${pages:-no} pages"
# Read whole first: grep -q would stop reading early, and the writer's broken pipe would fail the pipeline.
text=$(pdftotext "$bin/Gestalo-GUI.pdf" -)
grep -q "Choose the area to record" <<<"$text" || fail "user guide text missing"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$bin/Gestalo-GUI.mp4")
[ "${duration%.*}" -ge 10 ] || fail "tutorial lasts ${duration}s"
echo "guide: $pages pages; tutorial: ${duration}s"
