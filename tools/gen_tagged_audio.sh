#!/usr/bin/env bash
# Makes N small tagged audio files of several formats (mp3, flac, ogg, m4a, opus) for the
# sync benchmark: one second of silence each, every file with its own title, artist,
# album, track and year, spread over album folders of 20 files.
#   tools/gen_tagged_audio.sh <out dir> [N=10000] [jobs=8] [distinct=N]
# With `distinct` below N only that many files are made with ffmpeg and the others are
# copies of them under their own names and folders (tags repeat, paths do not): a
# 100,000-file library in minutes, for the re-sync benchmarks. Needs ffmpeg.
set -euo pipefail
out="${1:?usage: gen_tagged_audio.sh <out dir> [N] [jobs] [distinct]}"
count="${2:-10000}"
jobs="${3:-8}"
distinct="${4:-$count}"
mkdir -p "$out"
templates="$(mktemp -d)"
trap 'rm -rf "$templates"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
src=(-f lavfi -t 1 -i "anullsrc=r=8000:cl=mono")
ff "${src[@]}" -c:a libmp3lame -b:a 8k "$templates/t.mp3"
ff "${src[@]}" -c:a flac "$templates/t.flac"
ff "${src[@]}" -c:a libvorbis -q:a 0 "$templates/t.ogg"
ff "${src[@]}" -c:a aac -b:a 8k -f ipod "$templates/t.m4a"
ff -f lavfi -t 1 -i "anullsrc=r=48000:cl=mono" -c:a libopus -b:a 6k "$templates/t.opus"

exts=(mp3 flac ogg m4a opus)
export templates out
# The path of file i with extension ext.
file_of() {
  local i="$1" ext="$2"
  local album=$((i / 20)) track=$((i % 20 + 1))
  printf '%s/Artist %d/Album %d/%02d Song %d.%s' "$out" $((album % 97)) "$album" "$track" "$i" "$ext"
}
make_one() {
  local i="$1" ext="$2"
  local album=$((i / 20)) track=$((i % 20 + 1))
  local dir="$out/Artist $((album % 97))/Album $album"
  mkdir -p "$dir"
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$templates/t.$ext" -map 0 -c copy \
    -metadata "title=Song $i" -metadata "artist=Artist $((album % 97))" \
    -metadata "album=Album $album" -metadata "album_artist=Artist $((album % 97))" \
    -metadata "genre=Genre $((i % 13))" -metadata "date=$((1970 + i % 50))" \
    -metadata "track=$track/20" "$(file_of "$i" "$ext")"
}
copy_one() {
  local i="$1" ext="$2" from="$3"
  local target
  target="$(file_of "$i" "$ext")"
  mkdir -p "$(dirname "$target")"
  cp "$(file_of "$from" "$ext")" "$target"
}
export -f file_of make_one copy_one
made=$((distinct < count ? distinct : count))
for ((i = 0; i < made; i++)); do
  echo "$i ${exts[$((i % ${#exts[@]}))]}"
done | xargs -P "$jobs" -n 2 bash -c 'make_one "$0" "$1"'
# A copy keeps the extension of the file it copies.
for ((i = made; i < count; i++)); do
  from=$((i % made))
  echo "$i ${exts[$((from % ${#exts[@]}))]} $from"
done | xargs -P "$jobs" -n 3 bash -c 'copy_one "$0" "$1" "$2"'
find "$out" -type f | wc -l
