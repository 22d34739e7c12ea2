#!/usr/bin/env python3
"""Draws the programs' own icons: each program's application icon (its frame's, in the resource
id of its main frame) and its document icon (in the id of its document template), each at 16, 32
and 48 pixels with alpha. Simple drawings of our own, made at build time.

Usage: appicons.py OUTDIR PROGRAM...      PROGRAM: qvwrite, qvcalc or qvshow

Writes into OUTDIR the icon files <id>.ico of the programs named and appicons.qvrc, a resource
script naming them. Files that would not change are not rewritten.
"""

import os
import struct
import sys

SIZES = (16, 32, 48)
SUB = 4  # samples a pixel along each axis

WHITE = (255, 255, 255)
EDGE = (120, 128, 140)
FOLD = (214, 219, 226)

# Each program: its colour, the darker edge of its tile, a light tint, and its ids.
PROGRAMS = {
    "qvwrite": {"colour": (43, 99, 184), "dark": (27, 66, 128), "tint": (205, 220, 243),
                "app": 14000, "doc": 14001},
    "qvcalc": {"colour": (30, 130, 76), "dark": (18, 88, 50), "tint": (200, 232, 212),
               "app": 11452, "doc": 11453},
    "qvshow": {"colour": (207, 83, 38), "dark": (150, 56, 22), "tint": (248, 215, 200),
               "app": 17101, "doc": 17102},
}


class Canvas:
    """Straight-alpha pixels; shapes are given in sixteenths of the side, so each size draws the
    same picture with its lines on whole pixels."""

    def __init__(self, side):
        self.side = side
        self.u = side / 16.0
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * side for _ in range(side)]

    def _fill(self, box, inside, colour):
        x0, y0, x1, y1 = (max(0, min(self.side, int(v))) for v in
                          (box[0] * self.u - 1, box[1] * self.u - 1, box[2] * self.u + 2, box[3] * self.u + 2))
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        if inside((px + (sx + 0.5) / SUB) / self.u, (py + (sy + 0.5) / SUB) / self.u):
                            hits += 1
                if hits:
                    self._over(px, py, colour, hits / (SUB * SUB))

    def _over(self, x, y, colour, a):
        r, g, b, da = self.px[y][x]
        oa = a + da * (1 - a)
        mix = [(c * a + d * da * (1 - a)) / oa for c, d in zip(colour, (r, g, b))]
        self.px[y][x] = (mix[0], mix[1], mix[2], oa)

    def snap(self, v):
        """The nearest whole pixel, in sixteenths: straight edges stay sharp at every size."""
        return round(v * self.u) / self.u

    def rect(self, x0, y0, x1, y1, colour):
        x0, y0, x1, y1 = (self.snap(v) for v in (x0, y0, x1, y1))
        self._fill((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def rounded(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self._fill((x0, y0, x1, y1), inside, colour)

    def polygon(self, points, colour):
        points = [(self.snap(x), self.snap(y)) for x, y in points]

        def inside(x, y):
            hit = False
            for i in range(len(points)):
                (ax, ay), (bx, by) = points[i], points[i - 1]
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            return hit
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self._fill((min(xs), min(ys), max(xs), max(ys)), inside, colour)

    def rgba(self, x, y):
        r, g, b, a = self.px[y][x]
        return tuple(int(round(v)) for v in (r, g, b)) + (int(round(a * 255)),)


# ---- the pictures, in sixteenths of the side ----

def lines(c, x0, x1, ys, colour, last=None):
    """Text lines one unit high at each y; the last one shorter (a paragraph's end)."""
    for i, y in enumerate(ys):
        c.rect(x0, y, last if last and i == len(ys) - 1 else x1, y + 1, colour)


def grid(c, x0, y0, x1, y1, columns, rows, colour, header):
    """A sheet of cells: a header row in the tint, the lines in the colour."""
    xs = [c.snap(x0 + (x1 - x0) * i / columns) for i in range(columns + 1)]
    ys = [c.snap(y0 + (y1 - y0) * i / rows) for i in range(rows + 1)]
    c.rect(xs[0], ys[0], xs[-1], ys[-1], colour)
    line = 1 / c.u  # one pixel wide at every size
    for row in range(rows):
        for col in range(columns):
            right = xs[col + 1] - (line if col == columns - 1 else 0)
            bottom = ys[row + 1] - (line if row == rows - 1 else 0)
            c.rect(xs[col] + line, ys[row] + line, right, bottom, header if row == 0 or col == 0 else WHITE)


def bars(c, x0, base, heights, width, gap, colour):
    for i, h in enumerate(heights):
        x = x0 + i * (width + gap)
        c.rect(x, base - h, x + width, base, colour)


def tile(c, p):
    """The application icon's ground: a rounded square in the program's colour."""
    c.rounded(1, 1, 15, 15, 2.5, p["dark"])
    c.rounded(1, 1, 15, 14.4, 2.5, p["colour"])


def page(c, x0, y0, x1, y1, fold):
    """A sheet of paper with its top right corner folded down."""
    x0, y0, x1, y1, fold = (c.snap(v) for v in (x0, y0, x1, y1, fold))
    edge = max(1, c.side // 24) / c.u
    c.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], EDGE)
    c.polygon([(x0 + edge, y0 + edge), (x1 - fold - edge / 2, y0 + edge), (x1 - edge, y0 + fold + edge / 2),
               (x1 - edge, y1 - edge), (x0 + edge, y1 - edge)], WHITE)
    c.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], EDGE)
    c.polygon([(x1 - fold + edge, y0 + 2 * edge), (x1 - fold + edge, y0 + fold - edge),
               (x1 - 2 * edge, y0 + fold - edge)], FOLD)


def write_app(c, p):
    tile(c, p)
    c.rect(4, 3, 12, 13, WHITE)
    lines(c, 5, 11, (5, 7, 9, 11), p["colour"], last=9)


def write_doc(c, p):
    page(c, 3, 1, 13, 15, 4)
    lines(c, 5, 11, (6, 8, 10, 12), p["colour"], last=9)


def calc_app(c, p):
    tile(c, p)
    grid(c, 3, 3, 13, 13, 3, 4, p["dark"], p["tint"])


def calc_doc(c, p):
    page(c, 3, 1, 13, 15, 4)
    grid(c, 5, 6, 11, 13, 2, 3, p["colour"], p["tint"])


def show_app(c, p):
    tile(c, p)
    c.rect(2.5, 4, 13.5, 12, WHITE)
    c.rect(4, 5, 12, 6, p["dark"])
    bars(c, 4.5, 11, (2, 4, 3), 2, 0.5, p["colour"])


def show_doc(c, p):
    page(c, 3, 1, 13, 15, 4)
    c.rect(4, 6, 12, 13, p["colour"])
    c.rect(4 + 1 / c.u, 6 + 1 / c.u, 12 - 1 / c.u, 13 - 1 / c.u, WHITE)
    bars(c, 5, 12, (2, 4, 3), 1.5, 0.5, p["colour"])


DRAWINGS = {"qvwrite": (write_app, write_doc), "qvcalc": (calc_app, calc_doc), "qvshow": (show_app, show_doc)}


# ---- the icon file ----

def ico(images):
    """An icon file of 32-bit images with alpha and their AND masks, smallest first."""
    head = struct.pack("<HHH", 0, 1, len(images))
    entries, body = b"", b""
    offset = 6 + 16 * len(images)
    for c in images:
        pixels = bytearray()
        for y in range(c.side - 1, -1, -1):
            for x in range(c.side):
                r, g, b, a = c.rgba(x, y)
                pixels += bytes((b, g, r, a))
        stride = ((c.side + 31) // 32) * 4
        mask = bytearray()
        for y in range(c.side - 1, -1, -1):
            row = bytearray(stride)
            for x in range(c.side):
                if c.rgba(x, y)[3] < 128:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        image = struct.pack("<IiiHHIIiiII", 40, c.side, c.side * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        image += bytes(pixels) + bytes(mask)
        entries += struct.pack("<BBBBHHII", c.side % 256, c.side % 256, 0, 0, 1, 32, len(image), offset + len(body))
        body += image
    return head + entries + body


def write(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def icons(program):
    """The program's (id, icon file bytes): the application icon, then the document icon."""
    p = PROGRAMS[program]
    out = []
    for key, draw in zip(("app", "doc"), DRAWINGS[program]):
        images = []
        for side in SIZES:
            c = Canvas(side)
            draw(c, p)
            images.append(c)
        out.append((p[key], ico(images)))
    return out


def main(argv):
    if len(argv) < 2 or any(p not in PROGRAMS for p in argv[1:]):
        sys.stderr.write("usage: appicons.py OUTDIR PROGRAM... (PROGRAM: %s)\n" % ", ".join(sorted(PROGRAMS)))
        return 2
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    lines = ["# The programs' application and document icons, drawn by tools/appicons.py."]
    for program in argv[1:]:
        for icon_id, data in icons(program):
            write(os.path.join(out, "%d.ico" % icon_id), data)
            lines.append('ICON %d "%d.ico"' % (icon_id, icon_id))
    # Always written, so that the build sees the icons as made.
    with open(os.path.join(out, "appicons.qvrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
