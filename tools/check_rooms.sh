#!/usr/bin/env bash
# Fails when a file of the App library includes a header from a room above its own, or
# includes another folder's header by its bare name (every folder is on the include path
# for Qt's generated registration, so "x.h" would find a header anywhere: write "room/x.h").
# The rooms of src/app, bottom to top; this list is the one place the order is written.
# Files directly in src/app (the entry point and the start-up wiring) stand above them all.
set -euo pipefail
ROOMS=(core songs settings sources library collections lyrics playback shell views)

app="$(cd "$(dirname "$0")/../src/app" && pwd)"
declare -A rank
for i in "${!ROOMS[@]}"; do rank[${ROOMS[$i]}]=$i; done

status=0
while IFS= read -r file; do
  rel="${file#"$app"/}"
  room="${rel%%/*}"
  [ "$room" = "$rel" ] && continue                      # top-level wiring may include anything
  if [ -z "${rank[$room]+x}" ]; then
    echo "$rel: room '$room' is not in the room list of tools/check_rooms.sh"; status=1; continue
  fi
  dir="$(dirname "$file")"
  while IFS=: read -r line inc; do
    target="${inc%%/*}"
    if [ "$target" = "$inc" ]; then                     # a bare name: only a header of the same folder
      if [ ! -e "$dir/$inc" ] && [ -n "$(find "$app" -name "$inc" -print -quit)" ]; then
        echo "$rel:$line: bare include of '$inc' from another folder: include it by its room path"; status=1
      fi
      continue                                          # else not ours (host_api.h, generated files)
    fi
    [ -z "${rank[$target]+x}" ] && continue
    if (( rank[$target] > rank[$room] )); then
      echo "$rel:$line: '$room' includes '$inc' from the higher room '$target'"; status=1
    fi
  done < <(grep -noE '^#include "[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)"/\1:\2/')
done < <(find "$app" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \))
[ $status -eq 0 ] && echo "rooms: every include points to the same room or one below"
exit $status
