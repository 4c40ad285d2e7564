#!/usr/bin/env bash
# Builds and runs every benchmark program (not part of the tests).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"
for b in build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
# The load run of the DV service: one run with its own checks and figures, no Google Benchmark.
echo "== load_dv_service"
build/release/bench/load_dv_service build/release/src/cli/kestrum-cli
