#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the player need.
# Idempotent: when everything is present it prints nothing and returns at once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-5compat-dev qt6-tools-dev qt6-tools-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-shadertools-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qt5compat-graphicaleffects qml6-module-qtquick-dialogs qml6-module-qttest
  qml6-module-qtqml qml6-module-qtquick-shapes qml6-module-qt-labs-folderlistmodel
  qcoro-qt6-dev qtkeychain-qt6-dev
  libmpv-dev libjack-jackd2-dev libtag1-dev libsdl2-dev libx11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  sox ffmpeg rclone xvfb xauth xdotool imagemagick dbus dbus-x11 gnome-keyring libsecret-tools
  mpv pulseaudio
  fonts-wqy-microhei fonts-dejavu-core fonts-material-design-icons-iconfont unicode-data
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# apt's output goes to a log; on failure its tail is shown. Another apt holding the lock
# (an unattended upgrade, say) is waited for instead of failing at once.
log="$(mktemp /tmp/vestrel-setup.XXXXXX.log)"
apt_get() {
  if ! $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@" >>"$log" 2>&1; then
    echo "setup: apt-get $1 failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
rm -f "$log"
