#!/usr/bin/env bash
# Builds the fuzz targets and runs them, one after another, for a time or a number of inputs.
#
#   ./fuzz.sh [seconds] [target...]              each target for this many seconds (default 60)
#   ./fuzz.sh --runs N [--jobs J] [target...]    each target until it has run N inputs
#
# Targets are named without the fuzz_ prefix (save_file_current, json_codec ...); without
# names every target runs. --jobs runs up to J targets at once, each writing its output to
# build/check/findings/<target>.log. New inputs a target finds go to build/check/findings/<target>/,
# crashing inputs beside them; the script fails when a target fails. The targets are those of
# the sanitized build ./test.sh makes (build/check); only they are built here.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "usage: ./fuzz.sh [seconds | --runs N] [--jobs J] [target...]" >&2
  exit 2
}

limit=-max_total_time=60
describe="for 60s"
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs)
      [[ ${2:-} =~ ^[0-9]+$ ]] || usage
      limit=-runs=$2 describe="for $2 inputs"
      shift 2 ;;
    --jobs)
      [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
      jobs=$2
      shift 2 ;;
    -h|--help) usage ;;
    -*) usage ;;
    *)
      if [[ $1 =~ ^[0-9]+$ ]] && [ ${#targets[@]} -eq 0 ]; then
        limit=-max_total_time=$1 describe="for $1s"
      else
        targets+=("$1")
      fi
      shift ;;
  esac
done

./tools/install-deps.sh
. tools/build.sh
build_check --target fuzz-targets

if [ ${#targets[@]} -eq 0 ]; then
  for program in build/check/fuzz/fuzz_*; do
    name=$(basename "$program")
    targets+=("${name#fuzz_}")
  done
fi
for name in "${targets[@]}"; do
  if [ ! -x "build/check/fuzz/fuzz_$name" ]; then
    echo "no fuzz target named $name" >&2
    exit 2
  fi
done

# fuzz_one <target>: runs it to its limit; with --jobs its output goes to its log.
fuzz_one() {
  local name=$1
  local findings=build/check/findings/$name
  mkdir -p "$findings"
  "build/check/fuzz/fuzz_$name" "$limit" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$findings" "fuzz/corpus/$name"
}

if [ "$jobs" -eq 1 ]; then
  for name in "${targets[@]}"; do
    echo "fuzzing $name $describe"
    fuzz_one "$name"
  done
  exit 0
fi

failed=0
running=0
declare -A pids=()
# reap: waits for the next target to end and reports it.
reap() {
  local done_pid status=0
  wait -n -p done_pid "${!pids[@]}" || status=$?
  local name=${pids[$done_pid]}
  local log=build/check/findings/$name.log
  if [ "$status" -eq 0 ]; then
    echo "$name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1)"
  else
    echo "$name FAILED (exit $status), see $log" >&2
    failed=1
  fi
  unset "pids[$done_pid]"
  running=$((running - 1))
}
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    reap
  fi
  echo "fuzzing $name $describe (log: build/check/findings/$name.log)"
  mkdir -p build/check/findings
  fuzz_one "$name" >"build/check/findings/$name.log" 2>&1 &
  pids[$!]=$name
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  reap
done
exit "$failed"
