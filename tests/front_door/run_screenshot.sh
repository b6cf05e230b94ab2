#!/usr/bin/env bash
# run_screenshot.sh SOURCE WORK: scripts/run --no-game --screenshot, without a
# display, writes a PNG of the tool's window cut from the 1024 x 768 desktop by
# the window's rectangle, as it says: the form's dark green fills exactly its
# client area at 96 dpi, 5775 x 3390 twips (385 x 226 pixels), inside a frame
# as wide on the left, the right and the bottom, and a caption above. It runs
# in a Wine prefix under WORK.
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
said=$(sed -n "s/^the tool's window, \([0-9]*\) x \([0-9]*\) at [0-9]*,[0-9]* of the desktop:\$/\1x\2/p" \
    "$work/run.out")
[[ $size == "$said" ]] || { echo "FAIL the screenshot is $size; scripts/run said the window is ${said:-nothing}"; exit 1; }
# The bounding box of the form's background colour (0,64,0), and its place.
read -r width height box_width box_height left top < <(convert "$shot" -fill black +opaque 'rgb(0,64,0)' \
    -fill white -opaque 'rgb(0,64,0)' -trim -format '%W %H %w %h %X %Y' info: | tr -d +)
[[ ${box_width}x$box_height == 385x226 ]] ||
    { echo "FAIL the form's dark green spans ${box_width}x$box_height, not 385x226"; exit 1; }
right=$((width - left - box_width))
bottom=$((height - top - box_height))
((left > 0 && left == right && left == bottom && top > left)) ||
    { echo "FAIL the client area is not inside a frame and under a caption: left $left, right $right, bottom $bottom, top $top"; exit 1; }
echo "PASS the screenshot is the tool's window, $size: its ${box_width}x$box_height client area in a frame of $left pixels under a caption of $((top - left))"
