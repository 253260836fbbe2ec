#!/usr/bin/env python3
"""Draws the tray icon, src/app/assets/mac_tray.png: a black eighth note on transparency,
36 x 36 pixels (18 points at twice the density), anti-aliased by 4 x 4 supersampling.
The program tints it for the panel at run time. Needs only the Python standard library."""
import math
import struct
import sys
import zlib

SIZE = 36
SS = 4  # samples per pixel edge


def inside(x, y):
    """Whether the point (in pixel units, origin top left) lies in the note."""
    # Tilted oval head, centred at (13, 27).
    cx, cy, rx, ry, tilt = 13.0, 27.0, 7.0, 5.0, math.radians(-20)
    dx, dy = x - cx, y - cy
    u = dx * math.cos(tilt) + dy * math.sin(tilt)
    v = -dx * math.sin(tilt) + dy * math.cos(tilt)
    if (u / rx) ** 2 + (v / ry) ** 2 <= 1.0:
        return True
    # Stem on the head's right side.
    if 18.0 <= x <= 20.5 and 5.0 <= y <= 26.0:
        return True
    # Flag: a band curving down and right from the stem's top.
    if 20.5 <= x <= 29.0:
        t = (x - 20.5) / 8.5
        top = 5.0 + 7.0 * t * t + 2.0 * t
        if top <= y <= top + 4.5 - 1.5 * t:
            return True
    return False


def main(path):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type none
        for px in range(SIZE):
            hits = sum(inside(px + (i + 0.5) / SS, py + (j + 0.5) / SS) for i in range(SS) for j in range(SS))
            row += bytes((0, 0, 0, round(255 * hits / (SS * SS))))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/assets/mac_tray.png")
