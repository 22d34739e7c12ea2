#!/usr/bin/env python3
"""Draws the pictures of the effects library and writes its ready-made effects.

Usage: pagefx_art.py OUTDIR

4000..4035  the 36 textures: 8 bits a pixel with a 256-colour table, 64 x 64 to 128 x 96
4036        the outline-shape strip: 24 pictures of 26 x 28 side by side, grey (192, 192, 192)
            around the drawing as the transparent colour
Binary 4037 the 14 ready-made effects, one record after another in the older record form
            (integers little-endian, a 60-byte LOGFONTA, the text as an archived 8-bit string)
"""
import math
import os
import struct
import sys


def bmp8(width, height, palette, pixels):
    """An 8-bit bottom-up BMP; pixels are rows of palette indexes given top-down."""
    stride = (width + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        data += bytes(row) + b"\0" * (stride - width)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    off = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off) + header + table + bytes(data)


def bmp24(width, height, pixels):
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54) + header + bytes(data)


class Rng:
    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s >> 8


def ramp(c0, c1):
    return [tuple(int(c0[k] + (c1[k] - c0[k]) * i / 255) for k in range(3)) for i in range(256)]


# Colour pairs of the textures, dark to light: woods, stones, papers, fabrics, metals.
PAIRS = [
    ((40, 20, 10), (200, 150, 90)), ((20, 40, 80), (160, 200, 240)), ((60, 60, 60), (230, 230, 230)),
    ((90, 40, 20), (230, 170, 120)), ((10, 60, 20), (150, 220, 140)), ((80, 0, 40), (250, 160, 200)),
    ((30, 30, 90), (200, 190, 255)), ((100, 80, 20), (250, 230, 150)), ((0, 50, 60), (140, 230, 230)),
    ((50, 25, 0), (180, 120, 60)), ((70, 50, 30), (220, 190, 150)), ((20, 20, 20), (200, 200, 180)),
]


def texture(n):
    rng = Rng(4000 + n)
    kind = n % 6
    w, h = (64, 64) if n % 4 else (96, 64)
    palette = ramp(*PAIRS[n % len(PAIRS)])
    noise = [[rng.next() % 40 for _ in range(w)] for _ in range(h)]
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            if kind == 0:  # wood rings
                v = 128 + 100 * math.sin(math.hypot(x - w / 3, (y - h / 2) * 0.3) * 0.8)
            elif kind == 1:  # marble veins
                v = 128 + 110 * math.sin((x + y) * 0.15 + 3 * math.sin(y * 0.2 + x * 0.05))
            elif kind == 2:  # bricks
                bx, by = (x + (8 if (y // 8) % 2 else 0)) % 16, y % 8
                v = 60 if bx == 0 or by == 0 else 190
            elif kind == 3:  # woven fabric
                v = 70 + 120 * (((x // 4) + (y // 4)) % 2) + 30 * math.sin(x * 0.8)
            elif kind == 4:  # paper grain
                v = 200
            else:  # brushed metal
                v = 128 + 80 * math.sin(y * 0.5 + x * 0.01)
            row.append(max(0, min(255, int(v) + noise[y][x] - 20)))
        px.append(row)
    return bmp8(w, h, palette, px)


SHAPES = [
    None,
    [(50, 350), (400, 50), (50, 50), (400, 350), (50, 700), (400, 1100), (50, 1100), (400, 700)],
    [(50, 50), (200, 50), (350, 50), (400, 50), (45, 50), (400, 500), (45, 500), (400, 50)],
    [(45, 500), (400, 50), (45, 50), (400, 500), (50, 500), (200, 500), (350, 500), (400, 500)],
    [(50, -300), (400, 100), (50, 100), (400, -300), (50, 200), (400, 600), (50, 600), (400, 200)],
    [(50, 350), (400, 50), (50, 50), (400, 350), (50, 850), (400, 550), (50, 550), (400, 850)],
    [(78, 81), (134, 128), (210, 126), (271, 75), (30, 137), (131, 211), (212, 210), (323, 137)],
    [(16, 102), (131, 32), (214, 32), (334, 99), (50, 150), (132, 94), (213, 96), (299, 150)],
    [(20, 250), (120, 40), (415, 40), (560, 100), (20, 450), (160, 170), (470, 250), (560, 693)],
    [(20, 300), (120, 40), (415, 40), (560, 250), (20, 693), (100, 250), (410, 170), (550, 450)],
    [(50, -100), (150, 150), (300, -230), (400, -50), (50, 200), (150, 450), (300, 70), (400, 250)],
    [(50, -50), (150, -230), (300, 150), (400, -100), (50, 250), (150, 70), (300, 450), (400, 200)],
    [(50, 0), (210, 100), (240, 100), (400, 0), (50, 200), (210, 100), (240, 100), (400, 200)],
    [(50, 350), (210, 170), (240, 170), (400, 350), (50, 500), (200, 500), (350, 500), (400, 500)],
    [(50, 350), (210, 450), (240, 450), (400, 350), (50, 500), (200, 500), (350, 500), (400, 500)],
    [(50, 50), (200, 50), (350, 50), (400, 50), (50, 200), (210, 380), (240, 380), (400, 200)],
    [(50, 50), (200, 50), (350, 50), (400, 50), (50, 200), (210, 100), (240, 100), (400, 200)],
    [(50, 50), (50, 50), (500, 150), (500, 150), (50, 300), (50, 300), (500, 200), (500, 200)],
    [(50, 150), (50, 150), (500, 50), (500, 50), (50, 200), (50, 200), (500, 300), (500, 300)],
    [(50, 50), (50, 50), (500, 50), (500, 50), (150, 300), (150, 300), (400, 300), (400, 300)],
    [(150, 50), (150, 50), (400, 50), (400, 50), (50, 300), (50, 300), (500, 300), (500, 300)],
    [(47, 50), (131, 64), (214, 76), (354, 100), (20, 100), (135, 121), (216, 134), (301, 150)],
    [(50, 50), (50, 50), (500, 250), (500, 250), (50, 250), (50, 250), (500, 300), (500, 300)],
    [(50, 250), (50, 250), (500, 50), (500, 50), (50, 300), (50, 300), (500, 250), (500, 250)],
]


def bezier(p, t):
    u = 1 - t
    return (u ** 3 * p[0][0] + 3 * u * u * t * p[1][0] + 3 * u * t * t * p[2][0] + t ** 3 * p[3][0],
            u ** 3 * p[0][1] + 3 * u * u * t * p[1][1] + 3 * u * t * t * p[2][1] + t ** 3 * p[3][1])


def shape_strip():
    grey, white, blue = (192, 192, 192), (255, 255, 255), (0, 0, 160)
    w, h = 26 * 24, 28
    px = [[grey] * w for _ in range(h)]
    for i, pts in enumerate(SHAPES):
        x0 = 26 * i
        for y in range(3, 25):
            for x in range(x0 + 2, x0 + 24):
                px[y][x] = white
        if pts is None:  # the flat shape: a plain band
            curves = [[(0, 0), (1, 0), (2, 0), (3, 0)], [(0, 1), (1, 1), (2, 1), (3, 1)]]
        else:
            curves = [pts[:4], pts[4:]]
        allp = [bezier(c, t / 40) for c in curves for t in range(41)]
        lx, hx = min(p[0] for p in allp), max(p[0] for p in allp)
        ly, hy = min(p[1] for p in allp), max(p[1] for p in allp)
        for c in curves:
            for t in range(81):
                bx, by = bezier(c, t / 80)
                x = x0 + 4 + int((bx - lx) / max(hx - lx, 1) * 17)
                y = 22 - int((by - ly) / max(hy - ly, 1) * 17)
                px[y][x] = blue
    return bmp24(w, h, px)


def colour(hex_text):
    v = int(hex_text[1:], 16)
    r, g, b = v >> 16, (v >> 8) & 255, v & 255
    return r | g << 8 | b << 16


# text, face, weight, italic, back fill, body fill, shape, rotation, shadow, border
TEMPLATES = [
    ("Wavy", "Times New Roman", 700, 0, ("tex", 4030), ("tex", 4013), 10, 0, (1, -10, 9, 100, "#0C0C0C"), (1, 1)),
    ("Fuzzy", "Times New Roman", 900, 0, ("col", "#FFFFFF"), ("grad", 4, "#0000FF", "#004096", 45), 15, 0,
     (1, -1, 30, 100, "#3232C8"), (0, 3)),
    ("Perspective", "Times New Roman", 900, 0, ("col", "#FFFFFF"), ("col", "#FDFFBD"), 19, 0,
     (2, -10, 13, 72, "#000000"), (1, 0)),
    ("Marble", "Arial", 900, 0, ("tex", 4013), ("tex", 4013), 0, 0, (4, -4, 20, 60, "#000000"), (0, 0)),
    ("Raised Up", "Arial", 900, 0, ("tex", 4013), ("grad", 2, "#B796E9", "#80FFFF", 45), 0, 0,
     (3, -4, 0, 100, "#000000"), (0, 1)),
    ("Design", "Arial", 900, 0, ("col", "#8080C0"), ("col", "#FFFFFF"), 0, 0, (3, -6, 10, 88, "#000000"), (2, 0)),
    ("Black on Red", "Times New Roman", 400, 1, ("grad", 4, "#FFFFFF", "#FF0080", 45), ("col", "#4A4A4A"), 0, 0,
     (15, -15, 20, 50, "#000000"), (0, 2)),
    ("Outline Glow", "Arial", 900, 0, ("col", "#FFFFFF"), ("col", "#353535"), 0, 0, (0, 0, 20, 100, "#FFFF00"),
     (0, 2)),
    ("Sky Blue", "Times New Roman", 900, 1, ("col", "#FFFFFF"), ("grad", 1, "#FFFFFF", "#80FFFF", 45), 22, 350,
     (3, -6, 10, 88, "#000000"), (1, 1)),
    ("Wooden", "Arial", 900, 0, ("tex", 4010), ("tex", 4029), 21, 0, (3, -6, 10, 88, "#000000"), (1, 0)),
    ("Bricks", "Arial", 900, 0, ("col", "#FFFFFF"), ("tex", 4026), 0, 0, (3, -6, 13, 28, "#FF0000"), (0, 0)),
    ("On Paper", "Z003", 400, 1, ("tex", 4014), ("col", "#000000"), 0, 0, (3, -6, 10, 63, "#000000"), (1, 1)),
    ("Inflated", "Z003", 900, 0, ("tex", 4020), ("grad", 3, "#FF0080", "#000000", 45), 0, 0,
     (3, -6, 10, 63, "#000000"), (1, 0)),
    ("Gloomy", "Z003", 900, 1, ("tex", 4006), ("tex", 4003), 0, 0, (10, -2, 10, 67, "#FFAD5B"), (2, 5)),
]


def fill(desc):
    """(fill kind, texture id, gradient kind, colour 1, colour 2, angle)"""
    if desc[0] == "tex":
        return 2, desc[1], 0, 0, 0, 45
    if desc[0] == "col":
        return 1, 0, 0, colour(desc[1]), 0, 45
    return 1, 0, desc[1], colour(desc[2]), colour(desc[3]), desc[4]


def record(t):
    text, face, weight, italic, back, body, shape, rotation, shadow, border = t
    bk, bt, bg, b1, b2, ba = fill(back)
    yk, yt, yg, y1, y2, ya = fill(body)
    out = struct.pack("<16i", bt or 4029, 0, yt, 0, bg, yg, b1, b2, y1, y2, ba, ya, shadow[0], shadow[1],
                      shadow[2], shadow[3])
    out += struct.pack("<4i", 0, 150, 200, 210)
    out += struct.pack("<2i", border[0], border[1])
    out += struct.pack("<5i8B32s", 40, 0, 0, 0, weight, italic, 0, 0, 1, 0, 0, 0, 0, face.encode("cp1252"))
    raw = text.encode("cp1252")
    assert len(raw) < 255
    out += bytes((len(raw),)) + raw
    out += struct.pack("<6iI", 0, 0, rotation, bk, yk, shape, colour(shadow[4]))
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = ["# Generated by tools/pagefx_art.py"]
    for n in range(36):
        name = "texture%d.bmp" % (4000 + n)
        with open(os.path.join(out, name), "wb") as f:
            f.write(texture(n))
        lines.append('BITMAP %d "%s"' % (4000 + n, name))
    with open(os.path.join(out, "shapes.bmp"), "wb") as f:
        f.write(shape_strip())
    lines.append('BITMAP 4036 "shapes.bmp"')
    with open(os.path.join(out, "templates.bin"), "wb") as f:
        f.write(b"".join(record(t) for t in TEMPLATES))
    lines.append('DATA Binary 4037 "templates.bin"')
    with open(os.path.join(out, "pagefx_art.qvrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
