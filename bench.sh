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
# The transcript pass's budgets: the instructions of the whole process that
# makes one pass over the small day of bench/transcripts.cpp (its start, its
# listing, reading, parsing and counting, its exit). Its speed next to
# `wc -l`, which bench_transcripts prints, changes twofold from one processor
# and memory to another; these counts do not.
transcripts=$PWD/build/release/bench/bench_transcripts

# glibc's string functions, the readers' wide scanners and simdjson choose
# their code by the processor's features (under valgrind, those of the
# processor valgrind presents, which follows the real one). The pass is
# counted twice on x86-64, each time with every choice fixed so that every
# machine that counts it counts alike:
# - portable: what every x86-64 processor has. glibc is held to SSE2 (the
#   features above it and the processor-specific preferences masked, the cache
#   sizes and copy thresholds that steer its copies fixed at those of the
#   processor valgrind presents on an AVX2 machine), the readers' scanners
#   follow glibc's view of the processor and take their portable paths, and
#   simdjson takes its portable code. Under 4 instructions a byte.
# - AVX2: what a player's processor of the last ten years runs, about half
#   the instructions of the portable code. glibc keeps AVX2 and what comes
#   with it (BMI1 and 2, FMA, LZCNT, MOVBE), the features above it (AVX-512)
#   and the preferences that differ from one such processor to another (ERMS,
#   FSRM, RTM and the like) masked, its cache sizes and thresholds fixed as for
#   the portable count; the readers' wide scanners run, and simdjson its
#   haswell code. Its budget stands 1 % above the count (540,978,551 when it
#   was set, on ext4 and on tmpfs alike to a thousandth of a percent): the
#   marker search's wide loop is about a sixth of the pass, and a tenth more
#   of it must fail the gate. It is judged only where the processor, as glibc
#   sees it in the caller's environment, has AVX2
#   (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2 prints it as not judged).
# On another architecture the pass runs its libraries' own choices for that
# processor once and counts that architecture's instructions, which the
# budgets, set in x86-64's, do not judge: the count is printed only.
tunables_fixing() {
  local masked=$1
  local tunables=glibc.cpu.hwcaps=-${masked//,/,-}
  tunables+=:glibc.cpu.x86_data_cache_size=0x8000:glibc.cpu.x86_shared_cache_size=0x800000
  tunables+=:glibc.cpu.x86_non_temporal_threshold=0x200000:glibc.cpu.x86_rep_movsb_threshold=0x2000
  tunables+=:glibc.cpu.x86_rep_stosb_threshold=0x800
  echo "GLIBC_TUNABLES=$tunables"
}
# Masked in both: the features above AVX2 and the preferences that differ
# from one processor to another.
above_avx2=AVX512F,AVX512CD,AVX512BW,AVX512DQ,AVX512VL,AVX512ER,AVX512PF,RTM,ERMS,FSRM
above_avx2+=,Fast_Rep_String,Fast_Unaligned_Load,Fast_Unaligned_Copy,Fast_Copy_Backward
above_avx2+=,Prefer_PMINUB_for_stringop,Prefer_No_VZEROUPPER,Prefer_ERMS,Prefer_FSRM,Avoid_Short_Distance_REP_MOVSB
portable_choices=("$(tunables_fixing "$above_avx2,AVX2,AVX,FMA,FMA4,BMI1,BMI2,LZCNT,MOVBE,POPCNT,SSSE3,SSE4_1,SSE4_2,AVX_Fast_Unaligned_Load")"
  SIMDJSON_FORCE_IMPLEMENTATION=fallback)
avx2_choices=("$(tunables_fixing "$above_avx2")" SIMDJSON_FORCE_IMPLEMENTATION=haswell)
portable_budget=1100000000
avx2_budget=546000000

# pass_instructions <code the readers must report> <environment>...: writes
# the small day, which is the same byte for byte in every run, and prints the
# instructions of a whole-process pass over it and the day's bytes. The pass
# reads on one thread, so that how threads take turns cannot change the
# count, nor the processors it may use beyond the hundred instructions of
# counting them; it runs with relative paths and no environment but the
# libraries' fixed choices given, so that neither where the temporary folder
# lies nor the caller's variables change it either; and it takes each
# folder's files in the order of their names, so that the order in which the
# file system lists them (which differs from ext4 to tmpfs, and from one ext4
# to another) does not change it: each file finds the line buffer as the
# files before it left it. The pass prints the code the readers chose, which
# must be the one given (nothing is checked when it is empty).
pass_instructions() {
  local expected=$1
  shift
  mkdir -p "$scratch/day"
  (
    cd "$scratch/day" &&
      "$transcripts" --write-small-day=small >pass-arguments &&
      mapfile -t arguments <pass-arguments &&
      env -i "$@" "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=profile \
        "$transcripts" --one-pass 1 "${arguments[@]}" --counted >chosen 2>valgrind.log
  ) || {
    cat "$scratch/day/valgrind.log" >&2
    echo "could not run the transcript pass under callgrind" >&2
    return 1
  }
  local total chosen
  total=$(awk '/^totals:/ { print $2 }' "$scratch/day/profile")
  chosen=$(cat "$scratch/day/chosen")
  if [ -z "$total" ] || [ "$total" -eq 0 ]; then
    echo "could not count the instructions of the transcript pass" >&2
    return 1
  fi
  if [ -n "$expected" ] && [ "$chosen" != "$expected" ]; then
    echo "the counted pass ran other code than it must (${chosen}, not ${expected})" >&2
    return 1
  fi
  echo "$total $(find "$scratch/day/small" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print bytes }')"
  rm -rf "$scratch/day"
}

# judge_pass <name> <budget> <code the readers must report> <environment>...:
# counts the pass and prints it against its budget, naming it among the
# misses when it is over or could not be counted.
judge_pass() {
  local name=$1 budget=$2 expected=$3 counted pass day_bytes
  shift 3
  if ! counted=$(pass_instructions "$expected" "$@"); then
    missed+=("transcript pass: ${name} count not made")
    return
  fi
  read -r pass day_bytes <<<"$counted"
  echo "the ${name} pass over ${day_bytes} bytes: ${pass} instructions, $(per_byte "$pass" "$day_bytes") a byte (budget ${budget})"
  if [ "$pass" -gt "$budget" ]; then
    echo "the ${name} transcript pass is over its instruction budget" >&2
    missed+=("transcript pass ${name} budget")
  fi
}

per_byte() {
  awk -v i="$1" -v b="$2" 'BEGIN { printf "%.2f", i / b }'
}

echo "== transcript pass instructions: a whole process reading the small day on one thread"
if [ "$(uname -m)" != x86_64 ]; then
  counted=$(pass_instructions "")
  read -r pass day_bytes <<<"$counted"
  echo "the pass over ${day_bytes} bytes: ${pass} $(uname -m) instructions, $(per_byte "$pass" "$day_bytes") a byte (not judged: the budgets, ${portable_budget} for the portable code and ${avx2_budget} for AVX2's, count x86-64's)"
else
  judge_pass portable "$portable_budget" "wide scanners off, simdjson fallback" "${portable_choices[@]}"
  if "$transcripts" --wide-code; then
    judge_pass AVX2 "$avx2_budget" "wide scanners on, simdjson haswell" "${avx2_choices[@]}"
  else
    echo "the AVX2 pass: not judged (budget ${avx2_budget}): this processor, as glibc sees it here, does not run the readers' wide scanners or simdjson's AVX2 code"
  fi
fi
if [ "${#missed[@]}" -gt 0 ]; then
  echo "missed: ${missed[*]}" >&2
  exit 1
fi
