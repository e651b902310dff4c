#!/usr/bin/env bash
# The Gabor part of the stimuli benchmark: builds gabor_bench in Release, runs it on a
# private virtual X server, then the Psychtoolbox-3 peer's gabor mode (CreateProceduralGabor
# + DrawTexture, the same patch drifting 10 degrees of phase a frame) right after, in the
# same session, and prints our loop CPU per frame against the peer's and against our static
# Gabor.
#   bench/stimuli/gabor.sh
# The peer needs octave and octave-psychtoolbox-3 (PEER_PROBE names its script; INSTALL=1
# through the probe installs them); BUILD_DIR names the build tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES
dir=${BUILD_DIR:-build-stimuli-bench}
peer=${PEER_PROBE:-../shared/peers/ptb/run_probe.sh}
[ -x "$peer" ] || peer=/work/shared/peers/ptb/run_probe.sh
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOCULOMATA_BUILD_BENCH=ON -DOCULOMATA_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j 2 --target gabor_bench
ours=$("$dir/bench/stimuli/gabor_bench")
echo "$ours"
our=$(sed -n 's/^OURS gabor=\([0-9.]*\).*/\1/p' <<<"$ours")
still=$(sed -n 's/^OURS.* static=\([0-9.]*\).*/\1/p' <<<"$ours")
awk -v o="$our" -v s="$still" 'BEGIN { printf "RATIO gabor drifting/static %.2f (%.3f ms / %.3f ms; aim <= 1.2)\n", o / s, o, s }'
if [ ! -x "$peer" ]; then
  echo "no peer probe at $peer: the ratio against the peer skipped"
  exit 0
fi
theirs=$(MODES=gabor "$peer")
echo "$theirs"
peer=$(sed -n 's/^gabor:.*loopcpu\/frame=\([0-9.]*\)ms.*/\1/p' <<<"$theirs")
awk -v o="$our" -v p="$peer" \
  'BEGIN { if (p > 0) printf "RATIO gabor ours/peer %.2f (%.3f ms / %.3f ms; aim <= 0.6)\n", o / p, o, p; else print "RATIO gabor: no peer figure" }'
