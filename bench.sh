#!/usr/bin/env bash
# Builds Release and runs every benchmark, printing its figures.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVAN_TESTS=OFF
cmake --build build/release -j "$(nproc)"
for program in build/release/bench/bench_*; do
  echo "== $(basename "$program")"
  "$program" "$@"
done
