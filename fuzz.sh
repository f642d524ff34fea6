#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (default 60 each).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
. tools/build.sh
seconds=${1:-60}
build_fuzz
for target in build/fuzz/fuzz/fuzz_*; do
  name=$(basename "$target"); name=${name#fuzz_}
  mkdir -p "build/fuzz/findings/$name"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -artifact_prefix="build/fuzz/findings/$name/" \
    "build/fuzz/findings/$name" "fuzz/corpus/$name"
done
