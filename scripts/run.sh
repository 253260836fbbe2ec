#!/usr/bin/env bash
# Sets up the machine, builds Vestrel (the build tree the tests use too) and starts it.
# Without a display it runs under a virtual X server so that it still starts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
bin="build/relwithdebinfo/bin/vestrel"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$bin" "$@"
fi
exec "$bin" "$@"
