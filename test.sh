#!/usr/bin/env bash
# Checks the sources' format, builds the program, the tests and the fuzz
# targets with AddressSanitizer and UBSan, runs each fuzz target briefly over
# its seeds, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
. tools/build.sh

# Every source in the project's format (.clang-format); tools/check-format.sh --fix applies it.
./tools/check-format.sh || { echo "sources above are not formatted: run tools/check-format.sh --fix" >&2; exit 1; }

# GCC's warnings, which the clang build below does not give, on the sources
# where GCC has warned: a player's release build is a GCC build. They compile
# beside the build and the tests on the processor time those leave unused
# (the idle scheduling class, or the lowest priority where that is refused),
# and are waited for and reported at the end.
gcc_log=$(mktemp)
if chrt --idle 0 true 2>/dev/null; then idle=(chrt --idle 0); else idle=(nice -n 19); fi
# A session of its own, so that an early end stops every compile of it.
setsid "${idle[@]}" ./tools/gcc-warnings.sh >"$gcc_log" 2>&1 &
gcc_pid=$!
trap 'kill -- "-$gcc_pid" 2>/dev/null || true; rm -f "$gcc_log"' EXIT

# Tests and fuzz targets, all in one sanitized build (tools/build.sh).
build_check

# A few seconds each over the seeds and beyond; ./fuzz.sh runs them for longer.
fuzz_seconds=${KESTROVAN_FUZZ_SECONDS:-3}
# Each target runs on one processor: as many run at once as there are.
fuzz_one() {
  local target=$1 name scratch
  name=$(basename "$target"); name=${name#fuzz_}
  scratch=$(mktemp -d)
  echo "fuzzing $name for ${fuzz_seconds}s"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$scratch" "fuzz/corpus/$name" 2>"$scratch.log" \
    || { cat "$scratch.log"; rm -rf "$scratch" "$scratch.log"; echo "fuzz target $name failed" >&2; return 1; }
  rm -rf "$scratch" "$scratch.log"
}
export -f fuzz_one
export fuzz_seconds
printf '%s\0' build/check/fuzz/fuzz_* | xargs -0 -n 1 -P "$(nproc)" bash -c 'fuzz_one "$0"' \
  || { echo "a fuzz target failed" >&2; exit 1; }
echo "fuzz targets ran clean"

# A test that hangs fails after ten minutes, its output shown, instead of
# holding the run; the longest takes about seventy seconds on two processors.
tests=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/check --output-on-failure --timeout 600 -j "$(nproc)" || tests=$?

gcc=0
wait "$gcc_pid" || gcc=$?
cat "$gcc_log"
[ "$gcc" -eq 0 ] || { echo "GCC's warnings failed (above)" >&2; exit 1; }

# A test that skips did not run, yet ctest passes the run (and a suite run
# in one process with it). The tests name what they lacked: under CI
# (CI=true) a skip fails the run, and otherwise the run ends by listing them.
skips=$(./tools/skipped-tests.sh build/check/Testing/Temporary/LastTest.log) || exit 1
if [ -n "$skips" ]; then
  if [ "${CI:-}" = true ]; then
    printf '\nThese tests skipped, which fails a run under CI:\n%s\n' "$skips" >&2
    exit 1
  fi
  printf '\nThese tests skipped and did not run:\n%s\n' "$skips"
fi
exit "$tests"
