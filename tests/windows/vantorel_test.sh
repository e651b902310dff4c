#!/usr/bin/env bash
# Vantorel.exe under wine on the test's display: the fixation square and the two rows of
# bars at their places with the initial settings, and the escape key ends it with status 128.
#   vantorel_test.sh Vantorel.exe      (run inside with-display)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_lib.sh"
exe=$1
work=$(mktemp -d)
"$here/wine-run" "$exe" &
pid=$!
trap 'stop_program $pid; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

for _ in $(seq 1 480); do
  xdotool search --name '^Oculomata Main Window$' >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || fail "Vantorel.exe ended before its window appeared"
  sleep 0.25
done
xdotool search --name '^Oculomata Main Window$' >/dev/null 2>&1 || fail "no main window"
sleep 0.5

# With the initial settings (ratio 1, width 6, SOA 2, eccentricity 80, direction 1) every
# second frame shows 50 bars per row, 6 x 40 pixels, centred on y = 304 and y = 464 along
# x = 212 to 812 (a 40-pixel bar centred on 304 covers rows 285 to 324), half of them red
# and half green; the other frames show the fixation square alone.
# The console covers the top-left corner, so the screen is read from x = 200 on.
area=824x768+200+0
area_pixels=$((824 * 768))
bar_frames=0 blank_frames=0 other_frames=0
for shot in $(seq 1 40); do
  import -window root "$work/shot.png" 2>/dev/null || continue
  fixation=$(region_colours "$work/shot.png" 7x7+509+381)
  whole=$(region_colours "$work/shot.png" "$area")
  white=$(count_of '#FFFFFF' <<<"$whole")
  red=$(count_of '#FF0000' <<<"$whole")
  green=$(count_of '#00FF00' <<<"$whole")
  black=$(count_of '#000000' <<<"$whole")
  if [ "$(count_of '#FFFFFF' <<<"$fixation")" != 25 ] || [ "$(count_of '#000000' <<<"$fixation")" != 24 ]; then
    other_frames=$((other_frames + 1)); echo "shot $shot: fixation square wrong: $fixation"; continue
  fi
  if [ "$white" = 25 ] && [ "$black" = $((area_pixels - 25)) ]; then
    blank_frames=$((blank_frames + 1)); continue
  fi
  if [ "$white" = 25 ] && [ "$red" = 12000 ] && [ "$green" = 12000 ] &&
     [ "$black" = $((area_pixels - 24025)) ]; then
    upper=$(region_colours "$work/shot.png" 640x40+200+285)
    lower=$(region_colours "$work/shot.png" 640x40+200+445)
    ok=1
    for band in "$upper" "$lower"; do
      [ "$(count_of '#FF0000' <<<"$band")" = 6000 ] && [ "$(count_of '#00FF00' <<<"$band")" = 6000 ] || ok=0
    done
    if [ $ok = 1 ]; then
      bar_frames=$((bar_frames + 1))
      [ $blank_frames -gt 0 ] && break
      continue
    fi
    echo "shot $shot: bars outside their rows: upper [$upper] lower [$lower]"
  else
    echo "shot $shot: unexpected colours: $(tr '\n' ' ' <<<"$whole")"
  fi
  other_frames=$((other_frames + 1))
done
echo "frames with bars: $bar_frames, fixation only: $blank_frames, other: $other_frames"
[ $bar_frames -ge 1 ] || fail "no frame showed the two rows of bars where they belong"
[ $other_frames -le $((bar_frames + blank_frames)) ] || fail "most frames were wrong"

xdotool key Escape
status=""
for _ in $(seq 1 80); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "escape did not end Vantorel.exe"
wait "$pid"
status=$?
pid=""
[ "$status" = 128 ] || fail "exit status $status after escape, expected 128"
echo "PASS"
