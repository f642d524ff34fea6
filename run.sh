#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVAN_TESTS=OFF
cmake --build build/release -j "$(nproc)"
program=build/release/src/main/kestrovan
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the game's libraries. The game program itself is not built yet: there is no window to start."
