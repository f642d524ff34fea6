#!/usr/bin/env bash
# Fails when a C++ source is not in the project's format (.clang-format).
# With --fix it formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 -n 64 -P "$(nproc)" clang-format "${mode[@]}"
