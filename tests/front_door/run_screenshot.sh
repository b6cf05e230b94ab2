#!/usr/bin/env bash
# run_screenshot.sh SOURCE WORK: scripts/run --no-game --screenshot, without a
# display, writes a PNG of the tool's window: the 1024 x 768 desktop with the
# form's dark green filling exactly its client area at 96 dpi, 5775 x 3390
# twips (385 x 226 pixels). It runs in a Wine prefix under WORK.
set -uo pipefail
source_dir=$(realpath "${1:?usage: run_screenshot.sh SOURCE WORK}")
work=$(realpath -m "${2:?usage: run_screenshot.sh SOURCE WORK}")
rm -rf "$work"
mkdir -p "$work"
shot=$work/run.png

env -u DISPLAY XDG_CACHE_HOME="$work/cache" "$source_dir/scripts/run" --no-game --screenshot "$shot" \
    >"$work/run.out" 2>&1
rc=$?
cat "$work/run.out"
[[ $rc -eq 0 ]] || { echo "FAIL scripts/run exited $rc (its log: $work/cache/palvexcf/run.log)"; exit 1; }
[[ -s $shot ]] || { echo "FAIL no screenshot at $shot"; exit 1; }
grep -qx "screenshot: $shot" "$work/run.out" || { echo "FAIL scripts/run did not print the path"; exit 1; }

size=$(identify -format '%wx%h' "$shot")
[[ $size == 1024x768 ]] || { echo "FAIL the screenshot is $size, not the 1024x768 desktop"; exit 1; }
# The bounding box of the form's background colour (0,64,0).
box=$(convert "$shot" -fill black +opaque 'rgb(0,64,0)' -fill white -opaque 'rgb(0,64,0)' \
    -trim -format '%wx%h' info:)
[[ $box == 385x226 ]] || { echo "FAIL the form's dark green spans $box, not 385x226"; exit 1; }
echo "PASS the screenshot shows the tool's window ($box client area)"
