#!/usr/bin/env bash
# A player's ./run.sh builds with GCC, whose warnings the checks' clang build
# does not give (GCC 12's -Wrestrict false positives on a string literal added
# to a temporary string, an enumerator and a number on the two sides of ?:,
# a designated initializer that leaves members out). This compiles the sources
# listed in tools/gcc-warnings.txt, where GCC has warned, those using xcb and
# the review tools', with GCC's release flags and warnings as errors:
# configured in build/gcc-warnings, each source compiled alone by its own
# command, nothing else built and nothing linked.
# A whole GCC build would check every source but costs far more than the
# tests' time allows.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build/gcc-warnings
if ! command -v g++ >/dev/null; then
  echo "gcc-warnings: g++ is not installed" >&2
  exit 1
fi
CC=gcc CXX=g++ cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTROVAN_TESTS=OFF -DKESTROVAN_BENCH=ON >/dev/null

# compile_command <source>: the command that compiles <source> in the
# folder's compilation database, as the shell reads it, its object written to
# a scratch file.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
compile_command() {
  grep -F -B1 "\"file\": \"$PWD/$1\"" "$folder/compile_commands.json" | sed -n 's/^ *"command": "\(.*\)",$/\1/p' |
    sed -e 's/\\"/"/g' -e 's/\\\\/\\/g' -e "s# -o [^ ]* # -o $scratch/\$\$.o #" | head -1
}

# The listed sources, every source that speaks to the X server through xcb,
# whose constants are enumerators GCC warns about beside a number, and the
# review tools' sources (those in tools/ and those their CMakeLists.txt take
# from elsewhere, such as the panel scenes), which a build of every target
# compiles.
sources() {
  sed -e 's/[[:space:]]*#.*//' -e '/^[[:space:]]*$/d' tools/gcc-warnings.txt
  grep -rlE 'XCB_|xcb_' src --include='*.cpp'
  find tools -name '*.cpp'
  grep -ho '\${PROJECT_SOURCE_DIR}/[^ )]*\.cpp' tools/*/CMakeLists.txt | sed 's#^\${PROJECT_SOURCE_DIR}/##'
}

# One small script per source, run on every processor.
count=0
while read -r source _; do
  command=$(compile_command "$source")
  if [ -z "$command" ]; then
    echo "gcc-warnings: nothing compiles $source" >&2
    exit 1
  fi
  count=$((count + 1))
  printf 'cd %q && %s -Werror\n' "$PWD/$folder" "$command" >"$scratch/$count.sh"
done < <(sources | sort -u)
if ! find "$scratch" -name '*.sh' -print0 | xargs -0 -n 1 -P "$(nproc)" sh; then
  echo "gcc-warnings: GCC warns about the sources above" >&2
  exit 1
fi
echo "GCC compiles the $count sources of tools/gcc-warnings.txt, those using xcb and the review tools' without a warning"
