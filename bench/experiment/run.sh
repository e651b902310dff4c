#!/usr/bin/env bash
# Runs the experiment benchmark of a build folder, and the octave reference's QUEST timing
# beside it when octave and Psychtoolbox-3's Quest functions are installed.
#   bench/experiment/run.sh <build folder configured with -DOCULOMATA_BUILD_BENCH=ON>
set -eu
build=${1:?usage: $0 build-folder}
here=$(cd "$(dirname "$0")" && pwd)
"$build/bench/experiment/experiment_bench" "${@:2}"
if command -v octave-cli >/dev/null && [ -d /usr/share/psychtoolbox-3/Quest ]; then
  (cd "$here" && octave-cli --no-gui --quiet quest_reference_time.m 2>/dev/null)
else
  echo "octave reference: not installed (octave octave-psychtoolbox-3)"
fi
