#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
. tools/build.sh
build_release
program=build/release/src/main/kestrovan
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the game's libraries. The game program itself is not built yet: there is no window to start."
