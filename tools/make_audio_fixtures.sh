#!/usr/bin/env bash
# Makes the tiny tagged audio files of tests/fixtures/audio: one second of silence in each
# of the 17 scanned formats, all carrying the same tags, some with a small cover picture.
# Needs ffmpeg, mpcenc (Debian musepack-tools), a Java runtime with Debian libjmac-java (the
# Monkey's Audio encoder) and python3. These are only needed to remake the fixtures, so they
# are not in scripts/setup.sh.
# The files are committed; run this only to remake them.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/audio"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

TITLE_PREFIX="Fixture"
ARTIST="Vestrel Artist"
ALBUM="Vestrel Album"
ALBUM_ARTIST="Vestrel Band"
GENRE="Ambient"
YEAR="2021"
LYRICS="[00:00.00]la la la"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
silence() { local rate="$1"; shift; ff -f lavfi -t 1 -i "anullsrc=r=$rate:cl=mono" "$@"; }
tags() {  # ffmpeg -metadata options for the title of extension $1
  printf '%s\0' -metadata "title=$TITLE_PREFIX $1" -metadata "artist=$ARTIST" \
    -metadata "album=$ALBUM" -metadata "album_artist=$ALBUM_ARTIST" -metadata "genre=$GENRE" \
    -metadata "date=$YEAR" -metadata "track=3/12" -metadata "disc=1/2" -metadata "lyrics=$LYRICS"
}

# A 2x2 PNG cover.
ff -f lavfi -i "color=c=red:s=2x2" -frames:v 1 "$work/cover.png"
with_cover() { printf '%s\0' -i "$work/cover.png" -map 0:a -map 1:v -c:v copy -disposition:v attached_pic; }
mapfile -d '' -t COVER < <(with_cover)

run() {  # run <ext> <sample rate> [ffmpeg output options...]
  local ext="$1" rate="$2"; shift 2
  mapfile -d '' -t T < <(tags "$ext")
  silence "$rate" "${T[@]}" "$@" "$out/tagged.$ext"
}

# ID3v2.4 written by hand in front of raw MPEG audio: ffmpeg stores lyrics in a TXXX
# frame, while taggers use USLT. The mp3 also carries the cover.
id3() {  # id3 <raw audio> <out> <ext> [cover]
python3 - "$@" <<PY
import struct, sys
raw, out, ext = sys.argv[1:4]
cover = sys.argv[4] if len(sys.argv) > 4 else None
def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def frame(fid, data):
    return fid.encode() + syncsafe(len(data)) + b"\\0\\0" + data
def text(fid, value):
    return frame(fid, b"\\x03" + value.encode())
frames = [text("TIT2", "$TITLE_PREFIX " + ext), text("TPE1", "$ARTIST"), text("TALB", "$ALBUM"),
          text("TPE2", "$ALBUM_ARTIST"), text("TCON", "$GENRE"), text("TDRC", "$YEAR"),
          text("TRCK", "3/12"), text("TPOS", "1/2"),
          frame("USLT", b"\\x03eng\\x00" + "$LYRICS".encode())]
if cover:
    frames.append(frame("APIC", b"\\x00image/png\\x00\\x03\\x00" + open(cover, "rb").read()))
body = b"".join(frames)
with open(out, "wb") as f:
    f.write(b"ID3\\x04\\x00\\x00" + syncsafe(len(body)) + body + open(raw, "rb").read())
PY
}
silence 8000 -c:a libmp3lame -b:a 8k -f mp3 -id3v2_version 0 -write_xing 0 "$work/raw.mp3"
id3 "$work/raw.mp3" "$out/tagged.mp3" mp3 "$work/cover.png"
silence 16000 -c:a mp2 -b:a 32k -f mp2 "$work/raw.mp2"
id3 "$work/raw.mp2" "$out/tagged.mp2" mp2
# ADTS with an ID3v2 tag in front.
run aac 8000 -c:a aac -b:a 8k -f adts -write_id3v2 1
# FLAC with a cover.
mapfile -d '' -t T < <(tags flac)
ff -f lavfi -t 1 -i "anullsrc=r=8000:cl=mono" "${COVER[@]}" -c:a flac "${T[@]}" "$out/tagged.flac"
# MP4 family; m4a with a cover.
mapfile -d '' -t T < <(tags m4a)
ff -f lavfi -t 1 -i "anullsrc=r=8000:cl=mono" "${COVER[@]}" -c:a aac -b:a 8k "${T[@]}" \
  -f ipod "$out/tagged.m4a"
run m4b 8000 -c:a aac -b:a 8k -f ipod
run m4r 8000 -c:a aac -b:a 8k -f ipod
run mp4 8000 -c:a aac -b:a 8k -f mp4
# RIFF and IFF with ID3v2 chunks.
run wav 8000 -c:a pcm_u8 -write_id3v2 1
run aiff 8000 -c:a pcm_s8 -write_id3v2 1 -f aiff
run aif 8000 -c:a pcm_s8 -write_id3v2 1 -f aiff
# Ogg family with Vorbis comments.
run ogg 8000 -c:a libvorbis -q:a 0
run opus 48000 -c:a libopus -b:a 6k
run spx 8000 -c:a libspeex
# APEv2 tags: WavPack through ffmpeg, Musepack through mpcenc, Monkey's Audio by hand.
# ffmpeg writes its own key names into APE tags; taggers write "Album Artist".
run wv 8000 -c:a wavpack -metadata album_artist= -metadata "Album Artist=$ALBUM_ARTIST"
silence 44100 -c:a pcm_s16le "$work/mpc.wav"
mpcenc --silent --overwrite --quality 1 --title "$TITLE_PREFIX mpc" --artist "$ARTIST" \
  --album "$ALBUM" --tag "Album Artist=$ALBUM_ARTIST" --genre "$GENRE" --year "$YEAR" \
  --track "3/12" --tag "Disc=1/2" --tag "Lyrics=$LYRICS" "$work/mpc.wav" "$out/tagged.mpc"
silence 8000 -c:a pcm_s16le "$work/ape.wav"
java -jar /usr/share/java/jmac.jar c2 "$work/ape.wav" "$out/tagged.ape" >/dev/null
python3 - "$out/tagged.ape" <<PY
import struct, sys
items = [("Title", "$TITLE_PREFIX ape"), ("Artist", "$ARTIST"), ("Album", "$ALBUM"),
         ("Album Artist", "$ALBUM_ARTIST"), ("Genre", "$GENRE"), ("Year", "$YEAR"),
         ("Track", "3/12"), ("Disc", "1/2"), ("Lyrics", "$LYRICS")]
body = b"".join(struct.pack("<II", len(v.encode()), 0) + k.encode() + b"\0" + v.encode()
                for k, v in items)
size = len(body) + 32
def frame(flags):
    return b"APETAGEX" + struct.pack("<IIII", 2000, size, len(items), flags) + b"\0" * 8
with open(sys.argv[1], "ab") as f:
    f.write(frame(0xA0000000) + body + frame(0x80000000))
PY
ls -l "$out"
