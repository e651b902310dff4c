#!/usr/bin/env bash
# Builds the dot-field benchmark in Release, runs it on a private virtual X server, then runs
# the Psychtoolbox-3 peer's mode dots (10,000 round dots of 4 px, DrawDots) right after, in
# the same session, and prints the ratios of loop CPU per frame (ours / peer).
#   bench/stimuli/run_dot_field.sh
#   LP_NUM_THREADS=0 bench/stimuli/run_dot_field.sh    one renderer thread, on both sides
# The peer needs octave and octave-psychtoolbox-3 (PEER_PROBE names its script; INSTALL=1
# in its environment installs them); BUILD_DIR names the build tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES
dir=${BUILD_DIR:-build-stimuli-bench}
peer=${PEER_PROBE:-../shared/peers/ptb/run_probe.sh}
[ -x "$peer" ] || peer=/work/shared/peers/ptb/run_probe.sh
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOCULOMATA_BUILD_BENCH=ON -DOCULOMATA_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j 2 --target dot_field_bench
ours=$("$dir/bench/stimuli/dot_field_bench")
echo "$ours"
if [ ! -x "$peer" ]; then
  echo "no peer probe at $peer: ratios against the peer skipped"
  exit 0
fi
theirs=$(MODES=dots "$peer")
echo "$theirs"
peer_cpu=$(sed -n "s/^dots:.*loopcpu\/frame=\([0-9.]*\)ms.*/\1/p" <<<"$theirs")
for way in dots field field-rdk; do
  o=$(sed -n "s/^OURS.* $way=\([0-9.]*\).*/\1/p" <<<"$ours")
  awk -v o="$o" -v p="$peer_cpu" -v m="$way" \
    'BEGIN { if (p > 0) printf "RATIO %s/peer %.2f (%.3f ms / %.3f ms)\n", m, o / p, o, p; else print "RATIO " m ": no peer figure" }'
done
