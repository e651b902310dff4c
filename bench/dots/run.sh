#!/usr/bin/env bash
# Builds the dots benchmark in Release, runs it on a private virtual X server, then runs the
# Psychtoolbox-3 peer on the same stimuli (modes dots and rects) right after, in the same
# session, and prints the ratios of loop CPU per frame (ours / peer).
#   bench/dots/run.sh
# The peer needs octave and octave-psychtoolbox-3; its script is found at
# ../shared/peers/ptb/run_probe.sh beside the repository, or where PEER_PROBE names it, and
# is skipped when it is in neither place. BUILD_DIR names the build tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES
dir=${BUILD_DIR:-build-dots-bench}
peer=${PEER_PROBE:-../shared/peers/ptb/run_probe.sh}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOCULOMATA_BUILD_BENCH=ON -DOCULOMATA_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j 2 --target dots_bench
ours=$("$dir/bench/dots/dots_bench")
echo "$ours"
if [ ! -x "$peer" ]; then
  echo "no Psychtoolbox-3 peer probe at $peer (set PEER_PROBE to its run_probe.sh): the peer and the ratios against it are skipped"
  exit 0
fi
theirs=$(MODES="dots rects" "$peer")
echo "$theirs"
peer_cpu() { sed -n "s/^$1:.*loopcpu\/frame=\([0-9.]*\)ms.*/\1/p" <<<"$theirs"; }
our_cpu() { sed -n "s/^OURS.*$1=\([0-9.]*\).*/\1/p" <<<"$ours"; }
for mode in dots rects; do
  awk -v o="$(our_cpu "$mode")" -v p="$(peer_cpu "$mode")" -v m="$mode" \
    'BEGIN { if (p > 0) printf "RATIO %s ours/peer %.2f (%.3f ms / %.3f ms)\n", m, o / p, o, p; else print "RATIO " m ": no peer figure" }'
done
