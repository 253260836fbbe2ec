#!/usr/bin/env python3
"""Draws the pictures of the first screen's source cards into src/app/assets/images/:
local.png and webdav.png are black shapes (a folder, a cloud) that the program tints with
the icon colour; navidrome.png, emby.png and feiniu.png keep their own colours. 128 x 128
pixels, anti-aliased by 4 x 4 supersampling. Needs only the Python standard library."""
import math
import os
import struct
import sys
import zlib

SIZE = 128
SS = 4


def rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def folder(x, y):
    return rounded_rect(x, y, 14, 24, 62, 44, 6) or rounded_rect(x, y, 14, 34, 114, 104, 8)


def cloud(x, y):
    return (circle(x, y, 44, 72, 22) or circle(x, y, 70, 56, 28) or circle(x, y, 94, 76, 18)
            or rounded_rect(x, y, 22, 70, 112, 94, 12))


def triangle(x, y, ax, ay, bx, by, cx, cy):
    def side(px, py, qx, qy):
        return (x - qx) * (py - qy) - (px - qx) * (y - qy)
    d1, d2, d3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def navidrome(x, y):
    # A blue disc with a white groove ring and hub.
    if not circle(x, y, 64, 64, 56):
        return None
    r = math.hypot(x - 64, y - 64)
    if r <= 10 or 30 <= r <= 36:
        return (255, 255, 255)
    return (0x1E, 0x88, 0xE5)


def emby(x, y):
    # A green rounded square with a white play mark.
    if not rounded_rect(x, y, 10, 10, 118, 118, 22):
        return None
    if triangle(x, y, 48, 38, 48, 90, 90, 64):
        return (255, 255, 255)
    return (0x52, 0xB5, 0x4B)


def feiniu(x, y):
    # A deep blue circle with a white note.
    if not circle(x, y, 64, 64, 56):
        return None
    if circle(x, y, 54, 84, 13) or (63 <= x <= 69 and 36 <= y <= 84) or rounded_rect(x, y, 63, 36, 88, 48, 5):
        return (255, 255, 255)
    return (0x25, 0x4E, 0xDB)


def black(shape):
    return lambda x, y: (0, 0, 0) if shape(x, y) else None


def write_png(path, colour_at):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            r = g = b = a = 0
            for i in range(SS):
                for j in range(SS):
                    c = colour_at(px + (i + 0.5) / SS, py + (j + 0.5) / SS)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / (SS * SS))))
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def main(folder_path):
    os.makedirs(folder_path, exist_ok=True)
    for name, colour_at in (("local", black(folder)), ("webdav", black(cloud)), ("navidrome", navidrome),
                            ("emby", emby), ("feiniu", feiniu)):
        write_png(os.path.join(folder_path, name + ".png"), colour_at)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/assets/images")
