#!/usr/bin/env bash
# Prints the GoogleTest tests a ctest run skipped, one a line with what the
# test said it lacked ("Suite.Test: tint2 is not installed"), from the run's
# log (build/check/Testing/Temporary/LastTest.log unless named). Reads every
# test's output, so it finds a skip whether ctest ran the test alone or its
# whole suite in one process; prints nothing when none skipped.
set -euo pipefail
log=${1:-build/check/Testing/Temporary/LastTest.log}
[ -f "$log" ] || { echo "no test log at $log: run ctest first" >&2; exit 2; }

# GoogleTest prints a skip as
#   [ RUN      ] Suite.Test
#   path/File.cpp:97: Skipped
#   tint2 is not installed
#   [  SKIPPED ] Suite.Test (0 ms)
# (some versions with an empty line before the last). The summary at the end
# of a program's output repeats the name without the time, and is passed over.
awk '
  /^<end of output>$/ { test = ""; reason = ""; inReason = 0; next }
  /^\[ RUN      \] / { test = substr($0, 14); reason = ""; inReason = 0; next }
  /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
    name = substr($0, 14)
    sub(/ \([0-9]+ ms\)$/, "", name)
    print name ": " (reason == "" ? "(it gave no reason)" : reason)
    test = ""; reason = ""; inReason = 0
    next
  }
  test != "" && /: Skipped$/ { inReason = 1; next }
  inReason && /^$/ { inReason = 0; next }
  inReason { reason = reason (reason == "" ? "" : " ") $0 }
' "$log" | sort -u
