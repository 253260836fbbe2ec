#!/usr/bin/env bash
# Runs a command the way the tests expect the desktop to be: temporary XDG directories,
# offscreen Qt, and (inside dbus-run-session) a fresh session bus with an unlocked keyring.
set -euo pipefail
if [ -z "${VESTREL_IN_TEST_SESSION:-}" ]; then
  tmp="$(mktemp -d /tmp/vestrel-test.XXXXXX)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp"/{runtime,cache,data,config,home}
  chmod 700 "$tmp/runtime"
  export XDG_RUNTIME_DIR="$tmp/runtime" XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data"
  export XDG_CONFIG_HOME="$tmp/config" HOME="$tmp/home"
  export QT_QPA_PLATFORM=offscreen VESTREL_IN_TEST_SESSION=1
  dbus-run-session -- "$0" "$@"
  exit $?
fi
# Inside the session bus: start an unlocked keyring for the secret service.
eval "$(printf %s pass | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL
"$@"
