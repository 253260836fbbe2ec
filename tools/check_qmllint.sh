#!/usr/bin/env bash
# Runs qmllint over the QML of module Vestrel with the build's import paths and resources,
# as Qt's own App_qmllint target does, and fails on any warning that is not listed in
# tools/qmllint_accepted.txt (one line per accepted warning: "<file>: <message>", files
# relative to src/app/qml, without line numbers so that edits elsewhere do not move them).
# Usage: check_qmllint.sh <build dir> [qmllint] [Qt's qml directory]
# QMLLINT_PRUNE=1 also removes the accepted entries that no longer occur.
set -euo pipefail
build="$(cd "$1" && pwd)"
qmllint="${2:-/usr/lib/qt6/bin/qmllint}"
qtqml="${3:-/usr/lib/x86_64-linux-gnu/qt6/qml}"
root="$(cd "$(dirname "$0")/.." && pwd)"
app="$root/src/app"
accepted="$root/tools/qmllint_accepted.txt"

[ -f "$build/src/app/Vestrel/App.qmltypes" ] || { echo "check_qmllint: build $build first"; exit 1; }
resources=()
for qrc in "$build"/src/app/.rcc/*.qrc; do resources+=(--resource "$qrc"); done
mapfile -t files < <(cd "$app" && find qml -name '*.qml' | sort)

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
(cd "$app" && "$qmllint" --bare -I "$build/src/app" -I "$qtqml" "${resources[@]}" --json "$json" "${files[@]}" >/dev/null 2>&1) || true

python3 - "$json" "$app/qml" "$accepted" <<'PY'
import collections, json, os, sys
report, qml, accepted_path = sys.argv[1:]
found = []
for entry in json.load(open(report))["files"]:
    name = os.path.relpath(os.path.join(os.path.dirname(qml), entry["filename"]), qml) \
        if not os.path.isabs(entry["filename"]) else os.path.relpath(entry["filename"], qml)
    for w in entry.get("warnings", []):
        if w.get("type") in ("warning", "critical"):
            found.append((name, w.get("line", 0), w["message"].strip().replace("\n", " ")))
accepted = collections.Counter()
if os.path.exists(accepted_path):
    for line in open(accepted_path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line and not line.startswith("#"):
            accepted[line] += 1
unexpected = []
for name, line, message in found:
    key = f"{name}: {message}"
    if accepted[key] > 0:
        accepted[key] -= 1
    else:
        unexpected.append(f"qml/{name}:{line}: {message}")
for line in unexpected:
    print(line)
stale = sum(accepted.values())
if stale and os.environ.get("QMLLINT_PRUNE") == "1":
    # Drops the accepted entries that no longer occur (the last ones of each kind).
    lines = open(accepted_path, encoding="utf-8").read().split("\n")
    for i in range(len(lines) - 1, -1, -1):
        if accepted[lines[i]] > 0:
            accepted[lines[i]] -= 1
            del lines[i]
    open(accepted_path, "w", encoding="utf-8").write("\n".join(lines))
    print(f"qmllint: removed {stale} accepted entries that no longer occur")
print(f"qmllint: {len(found)} warnings, {len(found) - len(unexpected)} of them accepted, "
      f"{len(unexpected)} new; {stale} accepted entries no longer occur")
sys.exit(1 if unexpected else 0)
PY
