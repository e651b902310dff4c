#!/usr/bin/env bash
# The Python module side by side with the C++ library, in one run on a private virtual X
# server: the console demonstration's frame from a Python loop, 10,000 dots a frame from a
# NumPy array, and a QUEST+ trial; then Python's import time and the memory it adds.
#   bench/python/run.sh [frames] [trials]
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh
dir=build/bench-python
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOCULOMATA_BUILD_BENCH=ON -DOCULOMATA_BUILD_TESTS=OFF \
  -DOCULOMATA_BUILD_PYTHON=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target python_bench_cpp _oculomata
trap stop_xvfb EXIT
start_xvfb
frames=${1:-1200}
trials=${2:-200}
export HOME
HOME=$(mktemp -d)
# One BLAS thread: NumPy's idle thread pool would otherwise count in the process's CPU time.
py() { OPENBLAS_NUM_THREADS=1 PYTHONPATH="$dir/python" /usr/bin/python3 bench/python/bench.py "$@"; }
value() { sed -n "s/.*$1 \([0-9.]*\).*/\1/p"; }
for mode in frame dots questplus; do
  n=$frames
  [ "$mode" = questplus ] && n=$trials
  c=$("$dir/bench/python/python_bench_cpp" "$mode" "$n")
  p=$(py "$mode" "$n")
  echo "C++     $c"
  echo "Python  $p"
  awk -v c="$(value cpu_ms_per_item <<<"$c")" -v p="$(value cpu_ms_per_item <<<"$p")" -v m="$mode" \
    'BEGIN { printf "%-9s Python / C++ CPU per item: %.3f\n", m, p / c }'
  awk -v c="$(value rss_kib <<<"$c")" -v p="$(value rss_kib <<<"$p")" -v m="$mode" \
    'BEGIN { printf "%-9s memory Python adds: %d KiB (%d against %d)\n", m, p - c, p, c }'
done
py import
