#!/usr/bin/env bash
# Builds Release, runs every benchmark printing its figures, then checks the
# engine's instruction budget under callgrind.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh valgrind
. tools/build.sh
build_release
for program in build/release/bench/bench_*; do
  echo "== $(basename "$program")"
  "$program" "$@"
done

# The engine's fixed workload plays this many seconds (see bench/engine.cpp);
# only instructions inside Engine::tick count.
ticks=10000
budget=5000
profile=$(mktemp)
trap 'rm -f "$profile"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$profile" --toggle-collect='*Engine::tick*' \
  build/release/bench/bench_engine --benchmark_filter=engineTickFixed >/dev/null 2>&1
total=$(callgrind_annotate "$profile" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
if [ -z "$total" ]; then
  echo "could not count the engine's instructions" >&2
  exit 1
fi
per_tick=$((total / ticks))
echo "== engine: ${per_tick} instructions per tick (budget ${budget})"
if [ "$per_tick" -gt "$budget" ]; then
  echo "the engine is over its instruction budget" >&2
  exit 1
fi
