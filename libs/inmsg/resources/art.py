#!/usr/bin/env python3
"""Draws the pictures of the messaging resource library: the in-page browser's two tool-bar
images (129), the lock icon of a secure page (130) and the button images with black as the
mask colour (131). Simple drawings of our own, made at build time.

Usage: art.py OUTDIR

Writes 129.bmp, 130.ico, 131.bmp and art.qvrc (a resource script naming them) into OUTDIR;
files that would not change are not rewritten.
"""

import os
import struct
import sys


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data


def ico32(size, pixel):
    """A one-image ICO of 32-bit pixels; pixel(x, y) gives (r, g, b, a)."""
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = pixel(x, y)
            xor += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_stride * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    return directory + image


def arrow(x, y, left):
    """A 16 x 16 arrow pointing left or right, on black (the mask colour)."""
    cx = 15 - x if not left else x
    body = 6 <= y <= 9 and 6 <= cx <= 13
    head = 2 <= cx <= 7 and abs(y - 7.5) <= (cx - 1.5)
    return (40, 110, 200) if body or head else (0, 0, 0)


def lock(x, y):
    shackle = 3 <= y <= 7 and (x in (4, 5, 10, 11) or (y in (3, 4) and 4 <= x <= 11))
    case = 7 <= y <= 14 and 2 <= x <= 13
    keyhole = 9 <= y <= 12 and 7 <= x <= 8
    if keyhole:
        return (60, 40, 0, 255)
    if case:
        return (220, 170, 40, 255)
    if shackle:
        return (120, 120, 130, 255)
    return (0, 0, 0, 0)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, "129.bmp"), bmp24(32, 16, lambda x, y: arrow(x % 16, y, x < 16)))
    write_if_changed(os.path.join(out, "130.ico"), ico32(16, lock))
    write_if_changed(os.path.join(out, "131.bmp"), bmp24(32, 16, lambda x, y: arrow(x % 16, y, x < 16)))
    script = ('# The pictures of the messaging resource library, drawn by art.py.\n'
              'BITMAP 129 "129.bmp"\nICON 130 "130.ico"\nBITMAP 131 "131.bmp"\n').encode()
    write_if_changed(os.path.join(out, "art.qvrc"), script)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
