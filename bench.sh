#!/usr/bin/env bash
# Builds Release, runs every benchmark printing its figures, then checks the
# instruction budgets of the engine and of the transcript pass under callgrind.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh valgrind strace
. tools/build.sh
build_bench
# A benchmark that misses a goal says so and fails; the others still run and
# print their figures, and the script fails at the end, naming it.
missed=()
for program in build/release/bench/bench_*; do
  echo "== $(basename "$program")"
  "$program" "$@" || missed+=("$(basename "$program")")
done

# The budget: one second of play may cost the engine at most this many
# instructions, on each fixed workload of bench/engine.cpp.
budget=5000
engine=build/release/bench/bench_engine
# Callgrind collects from each entry into this function until it returns, so
# every instruction of the tick and of everything it calls counts, and nothing
# else: not the benchmark's loop, not the copies of the start state.
tick='kestrovan::Engine::tick(bool, std::vector<*> const&)'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# instructions_per_tick <benchmark>: runs one fixed benchmark under callgrind
# and prints the instructions counted inside the tick, divided by the number of
# ticks the benchmark reports.
instructions_per_tick() {
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect="$tick" \
    --callgrind-out-file="$scratch/profile" \
    "$engine" --benchmark_filter="^$1/" --benchmark_format=json >"$scratch/result.json" 2>"$scratch/valgrind.log" || {
    cat "$scratch/valgrind.log" >&2
    echo "could not run $1 under callgrind" >&2
    return 1
  }
  local total ticks
  total=$(callgrind_annotate "$scratch/profile" 2>/dev/null |
    awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
  ticks=$(sed -n 's/^ *"ticks": \([0-9.eE+]*\),*$/\1/p' "$scratch/result.json" | head -1)
  ticks=$(awk -v t="$ticks" 'BEGIN { printf "%d", t }')
  if [ -z "$total" ] || [ "$total" -eq 0 ] || [ "$ticks" -le 0 ]; then
    echo "could not count the instructions of $1" >&2
    return 1
  fi
  echo $((total / ticks))
}

echo "== engine instructions per tick: counted inside $tick and everything it calls"
# The same second with and without poisoned monsters: the poison's hits run in
# helpers the tick calls, so an exact count must be higher with them.
poisoned=$(instructions_per_tick engineTickProbe/poisoned)
clean=$(instructions_per_tick engineTickProbe/clean)
echo "a tick whose poison hits four monsters: ${poisoned}; the same tick without poison: ${clean}"
if [ "$poisoned" -le "$clean" ]; then
  echo "the count leaves out what the tick calls" >&2
  exit 1
fi

for workload in midGame lateGame; do
  per_tick=$(instructions_per_tick "engineTickFixed/$workload")
  echo "${workload}: ${per_tick} instructions per tick (budget ${budget})"
  if [ "$per_tick" -gt "$budget" ]; then
    echo "the engine is over its instruction budget on ${workload}" >&2
    missed+=("engine budget on ${workload}")
  fi
done
# The transcript pass's budget: the instructions of the whole process that
# makes one pass over the small day of bench/transcripts.cpp (its start, its
# listing, reading, parsing and counting, its exit), under 4 a byte. Its speed
# next to `wc -l`, which bench_transcripts prints, changes twofold from one
# processor and memory to another; this count does not.
pass_budget=1100000000
transcripts=$PWD/build/release/bench/bench_transcripts

# glibc's string functions, the readers' wide scanners and simdjson choose
# their code by the processor's features (under valgrind, those of the
# processor valgrind presents, which follows the real one): with AVX2 the pass
# counts half what it counts without. On x86-64 the counted pass makes every
# choice alike on every processor: glibc is held to what every x86-64
# processor has (SSE2: the features above it and the processor-specific
# preferences masked, the cache sizes and copy thresholds that steer its copies
# fixed at those of the processor valgrind presents on an AVX2 machine), the
# readers' scanners follow glibc's view of the processor and take their
# portable paths, and simdjson takes its portable code. On another
# architecture the pass runs its libraries' own choices for that processor and
# counts that architecture's instructions, which the budget, set in x86-64's,
# does not judge: the count is printed only.
fixed_choices=()
if [ "$(uname -m)" = x86_64 ]; then
  masked=AVX512F,AVX512CD,AVX512BW,AVX512DQ,AVX512VL,AVX2,AVX,FMA,FMA4,BMI1,BMI2,LZCNT,MOVBE,POPCNT
  masked+=,SSSE3,SSE4_1,SSE4_2,ERMS,FSRM,Fast_Rep_String,Fast_Unaligned_Load,Fast_Unaligned_Copy
  masked+=,Fast_Copy_Backward,Prefer_PMINUB_for_stringop,AVX_Fast_Unaligned_Load
  tunables=glibc.cpu.hwcaps=-${masked//,/,-}
  tunables+=:glibc.cpu.x86_data_cache_size=0x8000:glibc.cpu.x86_shared_cache_size=0x800000
  tunables+=:glibc.cpu.x86_non_temporal_threshold=0x200000:glibc.cpu.x86_rep_movsb_threshold=0x2000
  tunables+=:glibc.cpu.x86_rep_stosb_threshold=0x800
  fixed_choices=("GLIBC_TUNABLES=$tunables" SIMDJSON_FORCE_IMPLEMENTATION=fallback)
fi

# pass_instructions: writes the small day, which is the same byte for byte in
# every run, and prints the instructions of a whole-process pass over it. The
# pass reads on one thread, so that how threads take turns cannot change the
# count, nor the processors it may use beyond the hundred instructions of
# counting them; it runs with relative paths and no environment but the
# libraries' fixed choices above, so that neither where the temporary folder
# lies nor the caller's variables change it either. The count still depends on
# the order in which the file system lists the files (each file finds the line
# buffer as the files before it left it): by a percent or two from one file
# system to another, and not at all from one run to the next on the same one.
pass_instructions() {
  mkdir -p "$scratch/day"
  (
    cd "$scratch/day" &&
      "$transcripts" --write-small-day=small >pass-arguments &&
      mapfile -t arguments <pass-arguments &&
      env -i "${fixed_choices[@]}" "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=profile \
        "$transcripts" --one-pass 1 "${arguments[@]}" >/dev/null 2>valgrind.log
  ) || {
    cat "$scratch/day/valgrind.log" >&2
    echo "could not run the transcript pass under callgrind" >&2
    return 1
  }
  local total
  total=$(awk '/^totals:/ { print $2 }' "$scratch/day/profile")
  if [ -z "$total" ] || [ "$total" -eq 0 ]; then
    echo "could not count the instructions of the transcript pass" >&2
    return 1
  fi
  echo "$total $(find "$scratch/day/small" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print bytes }')"
  rm -rf "$scratch/day"
}

echo "== transcript pass instructions: a whole process reading the small day on one thread"
counted=$(pass_instructions)
read -r pass day_bytes <<<"$counted"
per_byte=$(awk -v i="$pass" -v b="$day_bytes" 'BEGIN { printf "%.2f", i / b }')
if [ "${#fixed_choices[@]}" -eq 0 ]; then
  echo "the pass over ${day_bytes} bytes: ${pass} $(uname -m) instructions, ${per_byte} a byte (not judged: the budget, ${pass_budget}, counts x86-64's)"
else
  echo "the pass over ${day_bytes} bytes: ${pass} instructions, ${per_byte} a byte (budget ${pass_budget})"
  if [ "$pass" -gt "$pass_budget" ]; then
    echo "the transcript pass is over its instruction budget" >&2
    missed+=("transcript pass budget")
  fi
fi
if [ "${#missed[@]}" -gt 0 ]; then
  echo "missed: ${missed[*]}" >&2
  exit 1
fi
