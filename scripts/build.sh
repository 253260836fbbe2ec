#!/usr/bin/env bash
# Configures and builds the one build tree, build/relwithdebinfo: the player and its tests,
# optimised with debug information. scripts/run.sh and scripts/test.sh both build it, so
# running after testing (or the other way round) rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="build/relwithdebinfo"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_BUILD_TESTS=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
