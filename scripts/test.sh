#!/usr/bin/env bash
# Sets up the machine, builds everything (the build tree scripts/run.sh uses too) and runs
# the tests inside a private session bus with a throw-away unlocked keyring and temporary
# XDG directories. Arguments go to ctest: -R <name> runs matching tests, -LE screenshots
# leaves out the slow screenshot programs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec scripts/in_test_session.sh ctest --test-dir build/relwithdebinfo --output-on-failure -j"$(nproc)" "$@"
