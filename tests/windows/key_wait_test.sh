#!/usr/bin/env bash
# Waiting for a key under wine: Input::wait returns at a press of space and not before, and
# escape ends a program that waits for another key with status 128, as a key query would.
#   key_wait_test.sh keys_probe.exe      (run inside with-display)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_lib.sh"
exe=$1
out=$(mktemp)
OCULOMATA_PROBE=wait "$here/wine-run" "$exe" >"$out" &
pid=$!
trap 'stop_program $pid; rm -f "$out"' EXIT
fail() {
  echo "FAIL: $*"
  sed 's/^/    /' "$out"
  exit 1
}
# Polls (up to 20 s) for a line in the probe's output.
await() {
  for _ in $(seq 1 80); do
    grep -q "$1" "$out" && return 0
    sleep 0.25
  done
  return 1
}
for _ in $(seq 1 480); do
  grep -q ready "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the probe ended before it was ready"
  sleep 0.25
done
grep -q ready "$out" || fail "the probe never became ready"
sleep 1
grep -q "waited space" "$out" && fail "the wait returned before space was pressed"
xdotool key a
sleep 0.5
grep -q "waited space" "$out" && fail "the wait for space returned on another key"
xdotool key space
await "waited space" || fail "the wait did not return after space"
sleep 0.5
grep -q "waited z" "$out" && fail "the wait for Z returned before Z was down"
xdotool key Escape
for _ in $(seq 1 80); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "escape did not end the waiting probe"
wait "$pid"
status=$?
pid=""
[ "$status" = 128 ] || fail "exit status $status after escape, expected 128"
echo "PASS"
