#!/usr/bin/env bash
# Builds the benchmark in Release and runs it on a private virtual X server, with the
# floor (the same frame from a bare GL + GLX program) just before and just after, and
# prints the framework's CPU per frame against the floor's.
#   bench/console/run.sh [frames] [memory sample every n frames]
# e.g. bench/console/run.sh 3600, or bench/console/run.sh 100000 10000 for the memory run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
dir=build/bench-console
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOCULOMATA_BUILD_BENCH=ON -DOCULOMATA_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target vantorel_frames frame_floor
trap stop_xvfb EXIT
start_xvfb
floor_frames=${1:-3600}
[ "$floor_frames" -gt 3600 ] && floor_frames=3600
floor() { "$dir/bench/floor/frame_floor" demo "$floor_frames" | tee /dev/stderr | sed -n 's/.*CPU per frame \([0-9.]*\) ms.*/\1/p'; }
before=$(floor)
out=$(HOME=$(mktemp -d) "$dir/bench/console/vantorel_frames" "$@")
echo "$out"
after=$(floor)
ours=$(sed -n 's/^CPU per frame *\([0-9.]*\) ms.*/\1/p' <<<"$out")
awk -v o="$ours" -v b="$before" -v a="$after" 'BEGIN {
  f = (b + a) / 2
  if (o == "" || f <= 0) { print "framework / floor      (not measured)"; exit }
  printf "floor CPU per frame    %.3f ms (before %.3f, after %.3f; bare GL + GLX, same frame)\n", f, b, a
  printf "framework / floor      %.2f\n", o / f }'
