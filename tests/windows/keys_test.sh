#!/usr/bin/env bash
# Real key events (XTest through xdotool) reach the framework's key numbers under wine:
# each key of the table below is reported pushed once as each number its line gives (a key
# two codes name is reported as both, each code keeping latches of its own), and escape ends
# the program with status 128.
#   keys_test.sh keys_probe.exe      (run inside with-display)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_lib.sh"
exe=$1
out=$(mktemp)
"$here/wine-run" "$exe" >"$out" &
pid=$!
trap 'stop_program $pid; rm -f "$out"' EXIT
fail() {
  echo "FAIL: $*"
  sed 's/^/    /' "$out"
  exit 1
}
for _ in $(seq 1 480); do
  grep -q ready "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the probe ended before it was ready"
  sleep 0.25
done
grep -q ready "$out" || fail "the probe never became ready"
sleep 0.5

# X key name, framework key number. The punctuation keys are named by their place on a
# Japanese keyboard; on this (US) layout "=" is CARET, "'" COLON, "]" LEFT_BRACKET,
# "\" RIGHT_BRACKET and "[" AT.
table="
a 10
z 35
1 0
0 9
comma 36
period 37
slash 38
Return 49
space 50
Up 52
Down 53
Left 54
Right 55
Shift_L 56
Control_L 57
minus 59
equal 62 97
semicolon 64
apostrophe 65 98
bracketright 66
backslash 67 99
bracketleft 68
KP_Add 72
KP_Subtract 73
KP_Multiply 74
KP_Divide 75
KP_Enter 71
Return 49
BackSpace 78
F1 79
F5 83
F12 90
Tab 91
Delete 92
Home 93
End 94
Prior 95
Next 96
grave 100
"
expected=""
sizes=()
count=0
while read -r key codes; do
  [ -z "$key" ] && continue
  xdotool key "$key"
  # shellcheck disable=SC2086 # the codes are words
  set -- $codes
  sizes+=("$#")
  expected+="$(printf '%s\n' "$@" | sort -n | paste -sd+) "
  count=$((count + $#))
  # Waits (bounded) until the probe has reported this key, so that each key is read on its
  # own even on a busy machine (two keys read in one query are reported in code order).
  for _ in $(seq 100); do
    [ "$(grep -vc ready "$out")" -ge "$count" ] && break
    sleep 0.1
  done
done <<<"$table"
sleep 0.5
# RETURN (49) and PAD_ENTER (71) share one virtual key; each press reads as its own key.
# The numbers one key gives may come in either order: each group is compared sorted.
mapfile -t lines < <(grep -v ready "$out" | tr -d '\r')
seen=""
i=0
for n in "${sizes[@]}"; do
  seen+="$(printf '%s\n' "${lines[@]:i:n}" | sort -n | paste -sd+) "
  i=$((i + n))
done
[ "$i" -eq "${#lines[@]}" ] || seen+="and more: ${lines[*]:i}"
[ "$seen" = "$expected" ] || fail "pushed keys [$seen], expected [$expected]"

xdotool key Escape
for _ in $(seq 1 80); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "escape did not end the probe"
wait "$pid"
status=$?
pid=""
[ "$status" = 128 ] || fail "exit status $status after escape, expected 128"
echo "PASS: $seen"
