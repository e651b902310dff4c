#!/usr/bin/env bash
# Builds the benchmark in Release and runs it on a private virtual X server.
#   bench/console/run.sh [frames] [memory sample every n frames]
# e.g. bench/console/run.sh 3600, or bench/console/run.sh 100000 10000 for the memory run.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
dir=build/bench-console
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOCULOMATA_BUILD_BENCH=ON -DOCULOMATA_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target vantorel_frames
trap stop_xvfb EXIT
start_xvfb
HOME=$(mktemp -d) "$dir/bench/console/vantorel_frames" "$@"
