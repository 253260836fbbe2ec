#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the tests inside a private session bus
# with a throw-away unlocked keyring and temporary XDG directories.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh RelWithDebInfo -DVESTREL_BUILD_TESTS=ON
exec scripts/in_test_session.sh ctest --test-dir build/relwithdebinfo --output-on-failure -j"$(nproc)" "$@"
