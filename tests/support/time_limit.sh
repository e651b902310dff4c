#!/usr/bin/env bash
# Runs a test program under a time limit, so that a test that hangs explains itself: past
# the limit the stacks of all the program's threads are printed (gdb) on its standard error
# and the program is killed.
#   time_limit.sh SECONDS PROGRAM [ARGUMENTS...]
# The program replaces this shell (exec), so it keeps the shell's process id, its signal
# dispositions (a background job of a script would ignore SIGINT) and its place under ctest.
# The watchdog is a background child that holds none of the test's output, so ctest does not
# wait for it; it looks once a second whether the program still runs.
set -u
limit=$1
shift
program=$$

(
  exec </dev/null >/dev/null 2>&1
  end=$((SECONDS + limit))
  while kill -0 "$program" 2>/dev/null; do
    if [ "$SECONDS" -ge "$end" ]; then
      {
        echo "time_limit: $* still runs after ${limit} s; the stacks of its threads:"
        if command -v gdb >/dev/null; then
          # Bounded too: a process in a bad state could stall gdb itself.
          timeout 120 gdb -batch -nx -p "$program" -ex 'thread apply all bt' </dev/null 2>&1 | grep -v '^\[New LWP'
        else
          echo "time_limit: gdb is not installed"
        fi
      } >>"/proc/$program/fd/2"
      kill -KILL "$program"
      exit 0
    fi
    sleep 1
  done
) &

exec "$@"
