#!/usr/bin/env bash
# Errors escaping the user's entry: one message box "Oculomata Notification" with the text
# and an OK button that stays until Return dismisses it (also when a canvas window was
# destroyed before, which leaves a quit message waiting), and is not hidden under a canvas
# still open; the program then ends with status 1.
#   failing_start_test.sh failing_start.exe window_text.exe     (run inside with-display)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_lib.sh"
exe=$1
reader=$2
failures=0

check_case() {
  local argument=$1 expected=$2 covered=${3:-}
  OCULOMATA_PROBE="$argument" "$here/wine-run" "$exe" &
  local pid=$!
  local seen
  seen=$(OCULOMATA_WINE_TIMEOUT=90 "$here/wine-run" "$reader" "Oculomata Notification" | tr -d '\r')
  local problems=""
  grep -qxF "windows: 1" <<<"$seen" || problems+=" not exactly one box;"
  grep -qxF "Static: $expected" <<<"$seen" || problems+=" text missing;"
  [ "$(grep -c '^Button: ' <<<"$seen")" = 1 ] && grep -qxF "Button: OK" <<<"$seen" ||
    problems+=" not a single OK button;"
  # The box waits for its dismissal: the program is still there a while after it appeared.
  sleep 2
  # A canvas left open (filled red) must not cover the box: no visible window lies above it
  # in the z-order, and the screen is not all red.
  if [ -n "$covered" ]; then
    grep -qxF "covered: 0" <<<"$seen" || problems+=" a window lies above the box;"
    local shot
    shot=$(mktemp --suffix=.png)
    if import -window root "$shot" 2>/dev/null; then
      local red
      red=$(region_colours "$shot" 1024x768+0+0 | count_of "#FF0000")
      [ "$red" -lt $((1024 * 768 - 2000)) ] || problems+=" the box is hidden under the canvas ($red red pixels);"
    else
      problems+=" no screenshot;"
    fi
    rm -f "$shot"
  fi
  kill -0 "$pid" 2>/dev/null || problems+=" the box closed by itself;"
  xdotool key Return
  for _ in $(seq 1 80); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  if kill -0 "$pid" 2>/dev/null; then
    problems+=" Return did not dismiss the box;"
    stop_program "$pid"
  else
    wait "$pid"
    local status=$?
    [ "$status" = 1 ] || problems+=" exit status $status, expected 1;"
  fi
  if [ -n "$problems" ]; then
    echo "FAIL ($argument):$problems"
    echo "$seen" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok ($argument): \"$expected\""
  fi
}

check_case mode "API Error (Failed to switch display mode)"
check_case text "A text thrown by the procedure"
check_case exception "Oculomata::Rectangle [SIZE ERROR] Width is negative."
check_case open "Thrown while a canvas is open"
check_case closed "Thrown after the canvas closed"
check_case kept "Thrown while a canvas stays open" covered

# Without an error there is no box and the status is 0.
OCULOMATA_PROBE=none OCULOMATA_WINE_TIMEOUT=90 "$here/wine-run" "$exe"
status=$?
if [ "$status" != 0 ]; then
  echo "FAIL (none): exit status $status, expected 0"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "PASS"
exit $((failures > 0))
