#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no X display (DISPLAY is not set): start it from a Linux desktop session." >&2
  exit 1
fi
./tools/install-deps.sh
. tools/build.sh
build_release
exec build/release/src/program/main/kestrovan "$@"
