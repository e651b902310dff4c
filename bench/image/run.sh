#!/usr/bin/env bash
# Builds the image benchmark in Release and runs it on a private virtual X server.
#   bench/image/run.sh [frames] [file repetitions]
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
dir=build-image-bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOCULOMATA_BUILD_BENCH=ON -DOCULOMATA_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j 2 --target image_bench
trap stop_xvfb EXIT
start_xvfb
"$dir/bench/image/image_bench" "$@"
