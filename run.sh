#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game once there is a game program.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
. tools/build.sh
build_release
program=build/release/src/main/kestrovan
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the game's libraries in build/release. There is no game program to start yet: the window, the strip and the panel are still to come, and today the game runs only inside its tests (./test.sh)."
