#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan, builds the fuzz targets and
# runs each briefly over its seeds, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVAN_SANITIZE=ON -DKESTROVAN_WERROR=ON -DKESTROVAN_BENCH=ON
cmake --build build/check -j "$jobs"

fuzz_seconds=${KESTROVAN_FUZZ_SECONDS:-5}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVAN_FUZZ=ON -DKESTROVAN_WERROR=ON
cmake --build build/fuzz -j "$jobs"
for target in build/fuzz/fuzz/fuzz_*; do
  name=$(basename "$target"); name=${name#fuzz_}
  scratch=$(mktemp -d)
  echo "fuzzing $name for ${fuzz_seconds}s"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$scratch" "fuzz/corpus/$name" 2>"$scratch.log" \
    || { cat "$scratch.log"; rm -rf "$scratch" "$scratch.log"; echo "fuzz target $name failed" >&2; exit 1; }
  rm -rf "$scratch" "$scratch.log"
done
echo "fuzz targets ran clean"

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/check --output-on-failure -j "$jobs"
