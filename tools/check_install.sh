#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what desktops rely on: the program
# starts from <prefix>/bin with its library beside it, and the desktop entry names the
# program and an icon that the hicolor theme holds.
set -euo pipefail
build="$1"
prefix="$(mktemp -d /tmp/vestrel-install.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check_install: $*" >&2; exit 1; }
program="$(readlink -f "$prefix/bin/vestrel")" || fail "no bin/vestrel"
[ -x "$program" ] || fail "bin/vestrel leads to no program"
[ -f "$(dirname "$program")/libApp.so" ] || fail "libApp.so is not beside the program"

entry="$prefix/share/applications/vestrel.desktop"
[ -f "$entry" ] || fail "no desktop entry"
head -n 1 "$entry" | grep -qx '\[Desktop Entry\]' || fail "the entry does not start with [Desktop Entry]"
for line in 'Type=Application' 'Name=Vestrel' 'Exec=vestrel' 'Icon=vestrel'; do
  grep -qx "$line" "$entry" || fail "the entry lacks $line"
done
icon="$prefix/share/icons/hicolor/scalable/apps/vestrel.svg"
[ -f "$icon" ] || fail "no icon in the hicolor theme"
grep -q '<svg' "$icon" || fail "the icon is not an SVG picture"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
fi
echo "install ok: $prefix"
