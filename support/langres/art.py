#!/usr/bin/env python3
"""Draws the pictures of the English resource library: icons, tool-bar images, bitmaps and the
transfer animation. Simple drawings of our own, made at build time.

Usage: art.py OUTDIR SCRIPT...

Reads the TOOLBAR blocks of the scripts (their button images are drawn from the icon of each
button's command) and writes into OUTDIR: <id>.ico, <id>.bmp, 23184.avi and art.qvrc, a
resource script naming them all. Files that would not change are not rewritten.
"""

import math
import os
import re
import struct
import sys

# ---- a small anti-aliased rasteriser: polygons filled by the even-odd rule ----

SUB = 4  # sub-scanlines per pixel row


class Canvas:
    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        self.px = [[background or (0, 0, 0, 0.0) for _ in range(w)] for _ in range(h)]

    def fill(self, polys, colour, alpha=1.0):
        """Fills the polygons (lists of (x, y) in pixels) with an RGB colour."""
        cover = [[0.0] * (self.w + 1) for _ in range(self.h)]
        edges = []
        for poly in polys:
            for i in range(len(poly)):
                (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
                if y0 != y1:
                    edges.append((x0, y0, x1, y1))
        if not edges:
            return
        ymin = max(0, int(math.floor(min(min(e[1], e[3]) for e in edges))))
        ymax = min(self.h, int(math.ceil(max(max(e[1], e[3]) for e in edges))))
        for row in range(ymin, ymax):
            line = cover[row]
            for s in range(SUB):
                y = row + (s + 0.5) / SUB
                xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0) for x0, y0, x1, y1 in edges
                            if (y0 <= y < y1) or (y1 <= y < y0))
                for a, b in zip(xs[0::2], xs[1::2]):
                    a, b = max(0.0, a), min(float(self.w), b)
                    if b <= a:
                        continue
                    ia, ib = int(a), int(b)
                    if ia == ib:
                        line[ia] += (b - a) / SUB
                        continue
                    line[ia] += (ia + 1 - a) / SUB
                    for x in range(ia + 1, ib):
                        line[x] += 1.0 / SUB
                    if ib < self.w:
                        line[ib] += (b - ib) / SUB
        r, g, b = colour
        for row in range(ymin, ymax):
            for x in range(self.w):
                c = min(1.0, cover[row][x]) * alpha
                if c <= 0:
                    continue
                pr, pg, pb, pa = self.px[row][x]
                na = c + pa * (1 - c)
                self.px[row][x] = ((r * c + pr * pa * (1 - c)) / na, (g * c + pg * pa * (1 - c)) / na,
                                   (b * c + pb * pa * (1 - c)) / na, na)

    def stroke(self, points, colour, width=1.0, closed=False):
        pts = list(points) + ([points[0]] if closed else [])
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            dx, dy = x1 - x0, y1 - y0
            n = math.hypot(dx, dy) or 1.0
            ox, oy = -dy / n * width / 2, dx / n * width / 2
            ex, ey = dx / n * width / 2, dy / n * width / 2  # square caps close the joints
            self.fill([[(x0 + ox - ex, y0 + oy - ey), (x1 + ox + ex, y1 + oy + ey),
                        (x1 - ox + ex, y1 - oy + ey), (x0 - ox - ex, y0 - oy - ey)]], colour)

    def rgba(self, x, y):
        r, g, b, a = self.px[y][x]
        return (int(round(r)), int(round(g)), int(round(b)), int(round(a * 255)))


def ellipse(cx, cy, rx, ry, n=40, start=0.0, end=2 * math.pi):
    return [(cx + rx * math.cos(start + (end - start) * i / n), cy + ry * math.sin(start + (end - start) * i / n))
            for i in range(n + (0 if end - start >= 2 * math.pi else 1))]


def star(cx, cy, ro, ri, points, turn=-math.pi / 2):
    out = []
    for i in range(points * 2):
        r = ro if i % 2 == 0 else ri
        a = turn + math.pi * i / points
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rounded(x0, y0, x1, y1, r):
    out = []
    for cx, cy, a in ((x1 - r, y0 + r, -math.pi / 2), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, math.pi / 2), (x0 + r, y0 + r, math.pi)):
        out += ellipse(cx, cy, r, r, 8, a, a + math.pi / 2)
    return out


def area(points, box):
    """The box of points given in a unit square, mapped into box."""
    xs, ys = zip(*unit(points, box))
    return (min(xs), min(ys), max(xs), max(ys))


def unit(points, box):
    """Points given in a unit square mapped into box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    return [(x0 + (x1 - x0) * u, y0 + (y1 - y0) * v) for u, v in points]


# ---- colours ----
INK = (40, 52, 80)
FILL = (120, 170, 230)
ACCENT = (240, 170, 40)
RED = (210, 50, 40)
GREEN = (60, 160, 80)
GREY = (150, 150, 150)
WHITE = (255, 255, 255)
PAPER = (250, 250, 245)

# ---- shape drawings, in a unit square ----
ARROW_R = [(0, .3), (.6, .3), (.6, .1), (1, .5), (.6, .9), (.6, .7), (0, .7)]


def rot(points, quarter):
    for _ in range(quarter % 4):
        points = [(1 - v, u) for u, v in points]
    return points


def shape_outline(t):
    """A list of closed polygons in the unit square for a drawing-format shape type, or None
    for the types drawn as strokes (lines, connectors, brackets)."""
    E = ellipse(.5, .5, .5, .42)
    table = {
        1: [[(0, .15), (1, .15), (1, .85), (0, .85)]],
        2: [rounded(0, .15, 1, .85, .2)],
        3: [E],
        4: [[(.5, 0), (1, .5), (.5, 1), (0, .5)]],
        5: [[(.5, .05), (1, .95), (0, .95)]],
        6: [[(0, .05), (1, .95), (0, .95)]],
        7: [[(.25, .15), (1, .15), (.75, .85), (0, .85)]],
        8: [[(.25, .15), (.75, .15), (1, .85), (0, .85)]],
        9: [[(.25, .1), (.75, .1), (1, .5), (.75, .9), (.25, .9), (0, .5)]],
        10: [[(.3, 0), (.7, 0), (1, .3), (1, .7), (.7, 1), (.3, 1), (0, .7), (0, .3)]],
        11: [[(.35, 0), (.65, 0), (.65, .35), (1, .35), (1, .65), (.65, .65), (.65, 1), (.35, 1), (.35, .65), (0, .65), (0, .35), (.35, .35)]],
        12: [star(.5, .52, .5, .2, 5)],
        13: [ARROW_R],
        15: [[(0, .2), (.7, .2), (1, .5), (.7, .8), (0, .8)]],
        16: [[(0, .3), (.3, 0), (1, 0), (1, .7), (.7, 1), (0, 1)], [(0, .3), (.7, .3), (.7, 1), (0, 1)]],
        21: [[(.15, .15), (.85, .15), (1, .3), (1, .7), (.85, .85), (.15, .85), (0, .7), (0, .3)]],
        22: [ellipse(.5, .2, .35, .12) + [(.85, .8)] + ellipse(.5, .8, .35, .12, 20, 0, math.pi) + [(.15, .2)]],
        23: [E, ellipse(.5, .5, .25, .2)],
        55: [[(0, .2), (.7, .2), (1, .5), (.7, .8), (0, .8), (.3, .5)]],
        56: [[(.5, 0), (1, .38), (.8, 1), (.2, 1), (0, .38)]],
        57: [E, ellipse(.5, .5, .34, .28)],
        58: [star(.5, .5, .5, .3, 8)],
        59: [star(.5, .5, .5, .34, 16)],
        60: [star(.5, .5, .5, .38, 32)],
        64: [[(u / 10, .3 + .1 * math.sin(u / 10 * 2 * math.pi)) for u in range(11)] + [(1 - u / 10, .7 + .1 * math.sin((1 - u / 10) * 2 * math.pi)) for u in range(11)]],
        65: [[(0, .1), (1, .1), (1, .7), (.8, .9), (0, .9)]],
        66: [rot(ARROW_R, 2)],
        67: [rot(ARROW_R, 1)],
        68: [rot(ARROW_R, 3)],
        69: [[(0, .5), (.25, .15), (.25, .35), (.75, .35), (.75, .15), (1, .5), (.75, .85), (.75, .65), (.25, .65), (.25, .85)]],
        70: [rot([(0, .5), (.25, .15), (.25, .35), (.75, .35), (.75, .15), (1, .5), (.75, .85), (.75, .65), (.25, .65), (.25, .85)], 1)],
        71: [star(.5, .5, .5, .25, 9, .3)],
        72: [star(.5, .5, .5, .22, 11, .1)],
        73: [[(.35, 0), (.7, .35), (.55, .42), (.9, 1), (.3, .55), (.45, .48), (.1, .15)]],
        74: [ellipse(.3, .32, .28, .26, 20, math.pi, 2 * math.pi) + ellipse(.7, .32, .28, .26, 20, math.pi, 2 * math.pi) + [(.98, .4), (.5, 1), (.02, .4)]],
        76: [[(.5, 0), (.65, .2), (.57, .2), (.57, .43), (.8, .43), (.8, .35), (1, .5), (.8, .65), (.8, .57), (.57, .57), (.57, .8), (.65, .8), (.5, 1), (.35, .8), (.43, .8), (.43, .57), (.2, .57), (.2, .65), (0, .5), (.2, .35), (.2, .43), (.43, .43), (.43, .2), (.35, .2)]],
        84: [[(0, 0), (1, 0), (1, 1), (0, 1)], [(.2, .2), (.8, .2), (.8, .8), (.2, .8)]],
        95: [ellipse(.5, .6, .5, .5, 20, math.pi, 2 * math.pi) + ellipse(.5, .6, .3, .3, 20, 2 * math.pi, math.pi)],
        96: [E, ellipse(.35, .4, .06, .07, 10), ellipse(.65, .4, .06, .07, 10)],
        99: [ellipse(.5, .55, .45, .4, 20, math.pi, 2 * math.pi) + [(1, .55), (.85, .75), (.7, .55)] + ellipse(.5, .55, .25, .2, 20, 2 * math.pi, math.pi)],
        183: [ellipse(.5, .5, .22, .22), star(.5, .5, .5, .3, 8)],
        184: [ellipse(.55, .5, .4, .45, 20, math.pi / 2, 3 * math.pi / 2) + ellipse(.35, .5, .15, .3, 20, 3 * math.pi / 2, math.pi / 2)],
        187: [star(.5, .5, .5, .18, 4)],
        92: [star(.5, .5, .5, .36, 24)],
        53: [[(0, .3), (.25, .3), (.25, .15), (.75, .15), (.75, .3), (1, .3), (.88, .55), (1, .8), (.75, .8), (.75, .65), (.25, .65), (.25, .8), (0, .8), (.12, .55)]],
        54: [[(0, .2), (.25, .2), (.25, .35), (.75, .35), (.75, .2), (1, .2), (.88, .45), (1, .7), (.75, .7), (.75, .85), (.25, .85), (.25, .7), (0, .7), (.12, .45)]],
        97: [rounded(.15, 0, .85, 1, .12)],
        98: [rounded(0, .15, 1, .85, .12)],
        188: [[(u / 10, .25 + .08 * math.sin(u / 10 * 4 * math.pi)) for u in range(11)] + [(1 - u / 10, .75 + .08 * math.sin((1 - u / 10) * 4 * math.pi)) for u in range(11)]],
        107: [[(0, .3), (.2, .2), (.5, .15), (.8, .2), (1, .3), (.9, .55), (1, .8), (.5, .7), (0, .8), (.1, .55)]],
        108: [[(0, .7), (.2, .8), (.5, .85), (.8, .8), (1, .7), (.9, .45), (1, .2), (.5, .3), (0, .2), (.1, .45)]],
    }
    arrows = {89: [(0, .6), (.2, .4), (.2, .5), (.5, .5), (.5, .2), (.4, .2), (.6, 0), (.8, .2), (.7, .2), (.7, .7), (.2, .7), (.2, .8)],
              90: [(0, .7), (.6, .7), (.6, .25), (.45, .25), (.7, 0), (.95, .25), (.8, .25), (.8, .9), (0, .9)],
              91: [(0, 1), (0, .45), (.6, .45), (.6, .25), (1, .55), (.6, .85), (.6, .65), (.2, .65), (.2, 1)],
              93: [(.3, .3), (.6, .3), (.6, .1), (1, .5), (.6, .9), (.6, .7), (.3, .7), (.3, .3)],
              94: [(0, .3), (.6, .3), (.6, .1), (1, .5), (.6, .9), (.6, .7), (0, .7), (.15, .5)],
              101: [(0, 1), (0, .35)] + ellipse(.35, .35, .35, .3, 12, math.pi, 2 * math.pi) + [(.7, .35), (.55, .35), (.8, .7), (1, .35), (.85, .35)] + ellipse(.35, .35, .15, .12, 12, 2 * math.pi, math.pi) + [(.2, 1)],
              102: ellipse(.9, .5, .9, .45, 12, math.pi / 2, 3 * math.pi / 2) + [(.55, .05), (.8, 0), (.6, .3)],
              103: ellipse(.1, .5, .9, .45, 12, 3 * math.pi / 2, 5 * math.pi / 2) + [(.45, .95), (.2, 1), (.4, .7)],
              104: ellipse(.5, .9, .45, .9, 12, math.pi, 2 * math.pi) + [(.95, .55), (1, .8), (.7, .6)],
              105: ellipse(.5, .1, .45, .9, 12, 0, math.pi) + [(.05, .45), (0, .2), (.3, .4)],
              182: [(.5, 0), (.7, .25), (.58, .25), (.58, .55), (.8, .55), (.8, .4), (1, .7), (.8, 1), (.8, .85), (.2, .85), (.2, 1), (0, .7), (.2, .4), (.2, .55), (.42, .55), (.42, .25), (.3, .25)]}
    for k, v in arrows.items():
        table[k] = [v]
    # callouts with arrows: a box and an arrow pointing out of it
    for k, q in ((77, 2), (78, 0), (79, 3), (80, 1)):
        table[k] = [rot([(0, .2), (.55, .2), (.55, .4), (.75, .4), (.75, .25), (1, .5), (.75, .75), (.75, .6), (.55, .6), (.55, .8), (0, .8)], q)]
    table[81] = [[(0, .5), (.2, .3), (.2, .4), (.3, .4), (.3, .2), (.7, .2), (.7, .4), (.8, .4), (.8, .3), (1, .5), (.8, .7), (.8, .6), (.7, .6), (.7, .8), (.3, .8), (.3, .6), (.2, .6), (.2, .7)]]
    table[82] = [rot(table[81][0], 1)]
    table[83] = [[(.3, .3), (.7, .3), (.7, .7), (.3, .7)], table[76][0]]
    # word-balloon callouts
    table[61] = [[(0, .1), (1, .1), (1, .7), (.45, .7), (.2, 1), (.3, .7), (0, .7)]]
    table[62] = [rounded(0, .1, 1, .7, .12) + [(.45, .7), (.2, 1), (.3, .7)]]
    table[63] = [ellipse(.5, .4, .5, .32, 30, 2.1, 2.1 + 2 * math.pi - .35) + [(.2, 1)]]
    table[106] = [ellipse(.3, .4, .25, .22, 12) , ellipse(.6, .35, .3, .25, 12), ellipse(.55, .55, .35, .2, 12), ellipse(.15, .9, .07, .07, 8)]
    # flowchart
    fc = {109: table[1][0], 110: table[4][0], 111: table[7][0], 112: [(0, .15), (1, .15), (1, .85), (0, .85)],
          113: [(0, 0), (1, 0), (1, 1), (0, 1)], 114: [(0, .1), (1, .1), (1, .8)] + [(1 - u / 10, .8 + .1 * math.sin(u / 10 * 2 * math.pi)) for u in range(11)],
          115: [(.15, 0), (1, 0), (1, .7), (0, .9), (0, .15), (.15, .15)], 116: rounded(0, .2, 1, .8, .3), 117: table[9][0],
          118: [(0, .35), (1, .1), (1, .9), (0, .9)], 119: [(0, .15), (1, .15), (.8, .85), (.2, .85)], 120: ellipse(.5, .5, .45, .45),
          121: [(.2, .1), (1, .1), (1, .9), (0, .9), (0, .3)], 122: [(u / 10, .2 + .08 * math.sin(u / 10 * 2 * math.pi)) for u in range(11)] + [(1 - u / 10, .8 + .08 * math.sin((1 - u / 10) * 2 * math.pi)) for u in range(11)],
          123: ellipse(.5, .5, .45, .45), 124: ellipse(.5, .5, .45, .45), 125: [(0, 0), (1, 0), (0, 1), (1, 1)], 126: table[4][0],
          127: table[5][0], 128: [(0, .05), (1, .05), (.5, .95)], 129: [(0, .05), (1, .05), (.5, .95)],
          130: [(.15, .1), (1, .1)] + ellipse(1, .5, .15, .4, 10, 3 * math.pi / 2, math.pi / 2)[::-1] + [(.15, .9)] + ellipse(.15, .5, .15, .4, 10, math.pi / 2, 3 * math.pi / 2),
          131: ellipse(.5, .5, .45, .45, 30, 0, 2 * math.pi - .6) + [(1, .95), (.5, .95)], 132: table[22][0],
          133: table[22][0], 134: [(0, .5), (.2, .1), (.8, .1)] + ellipse(.8, .5, .2, .4, 10, 3 * math.pi / 2, 5 * math.pi / 2) + [(.2, .9)],
          135: [(0, .1), (.5, .1)] + ellipse(.5, .5, .5, .4, 16, 3 * math.pi / 2, 5 * math.pi / 2) + [(0, .9)],
          176: rounded(0, .15, 1, .85, .15), 177: [(0, 0), (1, 0), (1, .7), (.5, 1), (0, .7)]}
    for k, v in fc.items():
        table[k] = [v]
    # plain callouts: a box and a leader line (the line is added by the caller)
    for k in list(range(41, 53)) + [178, 179, 180, 181]:
        table[k] = [[(.35, .05), (1, .05), (1, .55), (.35, .55)]]
    # action buttons: a bevelled square
    for k in range(189, 201):
        table[k] = [[(0, 0), (1, 0), (1, 1), (0, 1)], [(.12, .12), (.88, .12), (.88, .88), (.12, .88)]]
    return table.get(t)


def draw_shape(c, t, box, sub=-1):
    x0, y0, x1, y1 = box
    w = max(1.0, (x1 - x0) / 16)
    if t == 20:  # lines: plain, arrowed, double arrowed, curve, free form, scribble
        if sub == 3:
            c.stroke([(x0 + (x1 - x0) * u / 12, y0 + (y1 - y0) * (.5 - .35 * math.sin(u / 12 * 2 * math.pi))) for u in range(13)], INK, w * 1.2)
        elif sub == 4:
            c.stroke(unit([(.05, .9), (.3, .2), (.5, .6), (.95, .1), (.95, .9)], box), INK, w * 1.2, closed=True)
        elif sub == 5:
            c.stroke(unit([(.05, .7), (.2, .2), (.35, .8), (.5, .3), (.65, .75), (.8, .25), (.95, .6)], box), INK, w * 1.2)
        else:
            c.stroke(unit([(.1, .9), (.9, .1)], box), INK, w * 1.3)
            if sub in (1, 2):
                c.fill([unit([(.95, .05), (.6, .15), (.85, .4)], box)], INK)
            if sub == 2:
                c.fill([unit([(.05, .95), (.15, .6), (.4, .85)], box)], INK)
        return
    if t in (32, 33, 37):  # connectors: straight, elbow, curved; sub 1, 2 with arrows
        if t == 32:
            path = [(.15, .85), (.85, .15)]
        elif t == 33:
            path = [(.1, .85), (.5, .85), (.5, .15), (.9, .15)]
        else:
            path = [(.1 + .8 * u / 10, .85 - .7 * (3 * (u / 10) ** 2 - 2 * (u / 10) ** 3)) for u in range(11)]
        c.stroke(unit(path, box), INK, w * 1.2)
        for (u, v) in (path[0], path[-1]):
            c.fill([ellipse(x0 + (x1 - x0) * u, y0 + (y1 - y0) * v, w * 1.6, w * 1.6, 10)], ACCENT)
        if sub >= 1:
            c.fill([unit([(.95, .1), (.75, .05), (.8, .3)], box) if t != 33 else unit([(1, .15), (.8, .02), (.8, .28)], box)], INK)
        return
    if t in (85, 86, 87, 88, 185, 186):  # brackets and braces
        l = [(.6, .05), (.4, .05), (.4, .95), (.6, .95)]
        b = [(.65, .05), (.5, .1), (.5, .4), (.35, .5), (.5, .6), (.5, .9), (.65, .95)]
        def flip(p):
            return [(1 - u, v) for u, v in p]
        if t == 85:
            parts = [l]
        elif t == 86:
            parts = [flip(l)]
        elif t == 87:
            parts = [b]
        elif t == 88:
            parts = [flip(b)]
        elif t == 185:
            parts = [[(u - .3, v) for u, v in l], [(u + .3, v) for u, v in flip(l)]]
        else:
            parts = [[(u - .3, v) for u, v in b], [(u + .3, v) for u, v in flip(b)]]
        for p in parts:
            c.stroke(unit(p, box), INK, w * 1.2)
        return
    if t == 100:
        t = 99
    polys = shape_outline(t)
    if polys is None:
        polys = shape_outline(1)
    polys = [unit(p, box) for p in polys]
    c.fill(polys, FILL)
    for p in polys:
        c.stroke(p, INK, w, closed=True)
    if 41 <= t <= 52 or 178 <= t <= 181:  # the callout's leader line
        c.stroke(unit([(.35, .45), (.12, .9)], box), INK, w)
    if 189 <= t <= 200:
        c.fill([unit(p, box) for p in ([[(.38, .3), (.7, .5), (.38, .7)]] if t in (193, 195, 197) else
                                        [[(.62, .3), (.3, .5), (.62, .7)]] if t in (194, 196) else
                                        [ellipse(.5, .5, .15, .15, 12)])], INK)
    if t in (123, 124):
        c.stroke(unit([(.5, .05), (.5, .95)], box), INK, w)
        c.stroke(unit([(.05, .5), (.95, .5)], box), INK, w)


# ---- the letter A and warped text ----

def glyph_a(box):
    x0, y0, x1, y1 = box
    outer = unit([(.42, 0), (.58, 0), (1, 1), (.8, 1), (.68, .7), (.32, .7), (.2, 1), (0, 1)], box)
    hole = unit([(.5, .22), (.62, .55), (.38, .55)], box)
    return [outer, hole]


def draw_text_art(c, t, box):
    """A row of warped letters for a text-art style (shape types 136 to 175)."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    k = t - 136
    colours = [FILL, ACCENT, GREEN, RED, (130, 90, 200)]
    for i in range(3):
        u0, u1 = .06 + i * .31, .06 + i * .31 + .26
        mid = (u0 + u1) / 2
        lift = .18 * math.sin((mid - .5) * math.pi * (1 + k % 3)) * (1 if k % 2 else -1)
        scale = .55 + .25 * ((i if k % 4 < 2 else 2 - i) / 2)
        top = .5 - scale / 2 + lift
        polys = glyph_a((x0 + w * u0, y0 + h * top, x0 + w * u1, y0 + h * (top + scale)))
        c.fill(polys, colours[(k + i) % len(colours)])
        for p in polys:
            c.stroke(p, INK, max(.6, w / 60), closed=True)


# ---- what each icon shows ----

SHAPES = {}  # command id -> (shape type, sub-index)
for i, t in enumerate([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 19, 21, 22, 23, 56, 57, 65, 73, 74, 84, 85, 86, 87, 88, 95, 96, 183, 184, 185, 186]):
    SHAPES[43001 + i] = (t, -1)
for i, t in enumerate([13, 66, 68, 67, 69, 70, 76, 182, 91, 101, 89, 90, 102, 103, 104, 105, 93, 94, 15, 55, 78, 80, 77, 79, 81, 82, 83, 99]):
    SHAPES[43033 + i] = (t, -1)
for i in range(6):
    SHAPES[43063 + i] = (20, i)
for i in range(9):
    SHAPES[43071 + i] = ((32, 33, 37)[i // 3], i % 3)
for i, t in enumerate([109, 176, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 177, 121, 122, 123, 124, 125, 126, 127, 128, 130, 135, 131, 132, 133, 134]):
    SHAPES[43082 + i] = (t, -1)
for i, t in enumerate([71, 72, 187, 12, 58, 59, 92, 60, 54, 53, 108, 107, 97, 98, 64, 188]):
    SHAPES[43112 + i] = (t, -1)
for i in range(6):
    SHAPES[43130 + i] = ((1, 3, 4, 5, 9, 56)[i], -1)  # the further basic shapes of that category
for i, t in enumerate([61, 62, 63, 106, 180, 47, 48, 49, 179, 44, 45, 46, 178, 41, 42, 43, 181, 50, 51, 52, 194]):
    SHAPES[43140 + i] = (t, -1)
for i, t in enumerate([194, 193, 196, 195, 190, 192, 197, 200, 198, 199, 191, 189]):
    SHAPES[43170 + i] = (t, -1)

TEXT_ART = dict(zip(range(42324, 42365), [136, 144, 145, 146, 147, 136, 137, 138, 139, 140, 141, 142, 143, 148, 149, 150, 151, 152, 153, 174, 175,
                                           156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 154, 155]))
DASH = dict(zip(range(42268, 42276), [(), (2, 1), (1, 1), (4, 2), (6, 2), (4, 2, 1, 2), (6, 2, 1, 2), (6, 2, 1, 2, 1, 2)]))
ARROWS = dict(zip(range(42278, 42289), [(0, 0), (0, 5), (5, 0), (5, 5), (0, 1), (1, 0), (1, 1), (3, 1), (4, 1), (3, 3), (4, 4)]))
WEIGHTS = dict(zip(range(42293, 42306), [(.25, 0), (.5, 0), (.75, 0), (1, 0), (1.5, 0), (2.25, 0), (3, 0), (4.5, 0), (6, 0), (3, 1), (4.5, 3), (4.5, 2), (6, 4)]))
# The paragraph-border line styles of the word processor's borders page: solid 1 to 8 points,
# then dashed, dotted and dash-dot.
LINE_STYLES = dict(zip(range(38931, 38940), [("w", 1), ("w", 2), ("w", 3), ("w", 4), ("w", 6), ("w", 8),
                                             ("d", (4, 2)), ("d", (1, 1)), ("d", (4, 2, 1, 2))]))
SHADOWS = {42224: None, 42226: (-1, -1), 42228: (0, -1), 42230: (1, -1), 42232: (-1, 0), 42234: "on", 42236: (1, 0),
           42238: (-1, 1), 42240: (0, 1), 42242: (1, 1), 42244: "emboss", 42246: "engrave", 42248: "double"}


def draw_dash(c, pattern, box):
    x0, y0, x1, y1 = box
    y = (y0 + y1) / 2
    width = max(1.0, (y1 - y0) / 8)
    if not pattern:
        c.stroke([(x0 + 1, y), (x1 - 1, y)], INK, width)
        return
    unit_len = width * 1.5
    x, i = x0 + 1, 0
    while x < x1 - 1:
        seg = pattern[i % len(pattern)] * unit_len
        if i % 2 == 0:
            c.fill([[(x, y - width / 2), (min(x1 - 1, x + seg), y - width / 2), (min(x1 - 1, x + seg), y + width / 2), (x, y + width / 2)]], INK)
        x += seg
        i += 1


def draw_arrow_style(c, ends, box):
    x0, y0, x1, y1 = box
    y = (y0 + y1) / 2
    h = (y1 - y0)
    width = max(1.0, h / 10)
    c.stroke([(x0 + h * .3, y), (x1 - h * .3, y)], INK, width)

    def head(kind, tip, direction):
        if kind == 0:
            return
        s = h * .35
        bx = tip - direction * s
        if kind in (1, 2):  # triangle
            c.fill([[(tip, y), (bx, y - s * .6), (bx, y + s * .6)]], INK)
        elif kind == 3:  # diamond
            c.fill([[(tip, y), (tip - direction * s / 2, y - s / 2), (bx, y), (tip - direction * s / 2, y + s / 2)]], INK)
        elif kind == 4:  # oval
            c.fill([ellipse(tip - direction * s / 2, y, s / 2, s / 2, 12)], INK)
        else:  # open
            c.stroke([(bx, y - s * .6), (tip, y), (bx, y + s * .6)], INK, width)

    head(ends[0], x0 + h * .3, -1)
    head(ends[1], x1 - h * .3, 1)


def draw_weight(c, weight, box):
    x0, y0, x1, y1 = box
    y = (y0 + y1) / 2
    points, style = weight
    total = max(1.0, min(y1 - y0 - 2, points * (y1 - y0) / 8))
    lines = {0: [1.0], 1: [.4, .2, .4], 2: [.6, .15, .25], 3: [.25, .15, .6], 4: [.25, .125, .25, .125, .25]}[style]
    top = y - total / 2
    for i, part in enumerate(lines):
        if i % 2 == 0:
            c.fill([[(x0 + 1, top), (x1 - 1, top), (x1 - 1, top + total * part), (x0 + 1, top + total * part)]], INK)
        top += total * part


def draw_shadow(c, kind, box):
    x0, y0, x1, y1 = box
    s = (x1 - x0)
    inner = (x0 + s * .25, y0 + s * .25, x1 - s * .25, y1 - s * .25)
    if kind is None:
        c.fill([unit([(0, 0), (1, 0), (1, 1), (0, 1)], inner)], FILL)
        c.stroke(unit([(0, 0), (1, 0), (1, 1), (0, 1)], inner), INK, max(1, s / 24), closed=True)
        c.stroke([(x0 + s * .15, y1 - s * .15), (x1 - s * .15, y0 + s * .15)], RED, max(1, s / 16))
        return
    if isinstance(kind, tuple):
        d = s * .12
        c.fill([unit([(0, 0), (1, 0), (1, 1), (0, 1)], (inner[0] + kind[0] * d, inner[1] + kind[1] * d, inner[2] + kind[0] * d, inner[3] + kind[1] * d))], GREY)
    elif kind == "on":
        c.fill([unit([(0, 0), (1, 0), (1, 1), (0, 1)], (inner[0] + s * .1, inner[1] + s * .1, inner[2] + s * .1, inner[3] + s * .1))], GREY)
    elif kind == "double":
        for d in (.18, .09):
            c.fill([unit([(0, 0), (1, 0), (1, 1), (0, 1)], (inner[0] - s * d, inner[1] - s * d, inner[2] - s * d, inner[3] - s * d))], GREY if d > .1 else (200, 200, 200))
    c.fill([unit([(0, 0), (1, 0), (1, 1), (0, 1)], inner)], FILL if kind not in ("emboss", "engrave") else (200, 200, 200))
    if kind in ("emboss", "engrave"):
        light, dark = (WHITE, INK) if kind == "emboss" else (INK, WHITE)
        c.stroke([(inner[0], inner[3]), (inner[0], inner[1]), (inner[2], inner[1])], light, max(1, s / 16))
        c.stroke([(inner[2], inner[1]), (inner[2], inner[3]), (inner[0], inner[3])], dark, max(1, s / 16))
    else:
        c.stroke(unit([(0, 0), (1, 0), (1, 1), (0, 1)], inner), INK, max(1, s / 24), closed=True)


def area_poly(box, u, v, size=1 / 3):
    """One cell of a grid in the box, a little inset."""
    return unit([(u + .03, v + .03), (u + size - .03, v + .03), (u + size - .03, v + size - .03), (u + .03, v + size - .03)], box)


def colour_bar(c, box, colour):
    x0, y0, x1, y1 = box
    c.fill([[(x0, y1 - (y1 - y0) * .22), (x1, y1 - (y1 - y0) * .22), (x1, y1), (x0, y1)]], colour)


def paint_bucket(c, box):
    c.fill([unit([(.15, .4), (.5, .1), (.85, .45), (.5, .75)], box)], WHITE)
    c.stroke(unit([(.15, .4), (.5, .1), (.85, .45), (.5, .75)], box), INK, max(1, (box[2] - box[0]) / 16), closed=True)
    c.fill([unit(ellipse(.85, .6, .08, .12, 10), box)], ACCENT)


def pen(c, box):
    c.fill([unit([(.15, .75), (.7, .1), (.85, .25), (.3, .9), (.1, .95)], box)], INK)


def document(c, box, fold=True):
    p = unit([(.2, .05), (.65, .05), (.85, .25), (.85, .95), (.2, .95)], box)
    c.fill([p], PAPER)
    c.stroke(p, INK, max(1, (box[2] - box[0]) / 20), closed=True)
    for v in (.4, .55, .7):
        c.stroke(unit([(.32, v), (.72, v)], box), GREY, max(1, (box[2] - box[0]) / 24))


def folder(c, box):
    p = unit([(.05, .25), (.4, .25), (.48, .35), (.95, .35), (.95, .85), (.05, .85)], box)
    c.fill([p], ACCENT)
    c.stroke(p, INK, max(1, (box[2] - box[0]) / 20), closed=True)


def cloud(c, box, colour=(90, 150, 220)):
    c.fill([unit(ellipse(.32, .6, .22, .18, 12), box), unit(ellipse(.55, .45, .25, .25, 12), box),
            unit(ellipse(.75, .62, .2, .16, 12), box), unit([(.3, .6), (.8, .6), (.8, .78), (.3, .78)], box)], colour)


def arrow_glyph(c, box, quarter, colour=GREEN):
    c.fill([unit(rot([(.1, .4), (.55, .4), (.55, .2), (.9, .5), (.55, .8), (.55, .6), (.1, .6)], quarter), box)], colour)


def pivot_table_picture():
    """Bitmap 10000: the pivot wizard's picture of a database table, 16 x 16 (white is its mask)."""
    c = Canvas(16, 16)
    c.fill([[(1, 2), (15, 2), (15, 14), (1, 14)]], (250, 250, 250))
    c.fill([[(1, 2), (15, 2), (15, 5), (1, 5)]], (70, 110, 180))
    grey = (120, 120, 120)
    c.stroke([(1, 2), (15, 2), (15, 14), (1, 14)], grey, closed=True)
    for y in (5, 8, 11):
        c.stroke([(1, y), (15, y)], grey)
    c.stroke([(6, 5), (6, 14)], grey)
    return c


def table_cells():
    return [(.1, .1), (.9, .1), (.9, .9), (.1, .9)]


def letter_icon(c, box, colour):
    x0, y0, x1, y1 = box
    c.fill(glyph_a((x0 + (x1 - x0) * .15, y0 + (y1 - y0) * .02, x0 + (x1 - x0) * .85, y0 + (y1 - y0) * .72)), INK)
    colour_bar(c, box, colour)


def gear(c, box):
    c.fill([unit(star(.5, .5, .48, .36, 8), box)], GREY)
    c.fill([unit(ellipse(.5, .5, .16, .16, 12), box)], WHITE)


COMMANDS = {
    # drawing format, ribbon and classic
    42096: lambda c, b: (paint_bucket(c, b), colour_bar(c, b, (251, 223, 83))),
    42097: lambda c, b: (pen(c, b), colour_bar(c, b, (51, 153, 102))),
    42010: lambda c, b: letter_icon(c, b, RED),
    42211: lambda c, b: draw_shadow(c, "on", b),
    42035: lambda c, b: (draw_shape(c, 1, area([(0, .4), (.55, .4), (.55, .95), (0, .95)], b)), draw_shape(c, 3, area([(.4, 0), (1, 0), (1, .6), (.4, .6)], b))),
    42142: lambda c, b: (draw_shape(c, 5, area([(0, 0), (.55, 0), (.55, .55), (0, .55)], b)), draw_shape(c, 3, area([(.45, .45), (1, .45), (1, 1), (.45, 1)], b))),
    42171: lambda c, b: (draw_shape(c, 13, area([(0, 0), (.6, 0), (.6, .5), (0, .5)], b)), draw_shape(c, 12, area([(.4, .4), (1, .4), (1, 1), (.4, 1)], b))),
    42192: lambda c, b: draw_text_art(c, 152, b),
    42261: lambda c, b: draw_shadow(c, (1, 1), b),
    42264: lambda c, b: (draw_dash(c, (2, 1), area([(0, 0), (1, 0), (1, .33), (0, .33)], b)), draw_dash(c, (1, 1), area([(0, .33), (1, .33), (1, .66), (0, .66)], b)), draw_dash(c, (4, 2, 1, 2), area([(0, .66), (1, .66), (1, 1), (0, 1)], b))),
    42266: lambda c, b: (draw_arrow_style(c, (0, 1), area([(0, 0), (1, 0), (1, .5), (0, .5)], b)), draw_arrow_style(c, (1, 1), area([(0, .5), (1, .5), (1, 1), (0, 1)], b))),
    42291: lambda c, b: (draw_weight(c, (1, 0), area([(0, 0), (1, 0), (1, .3), (0, .3)], b)), draw_weight(c, (3, 0), area([(0, .3), (1, .3), (1, .6), (0, .6)], b)), draw_weight(c, (6, 0), area([(0, .6), (1, .6), (1, 1), (0, 1)], b))),
    42107: lambda c, b: (draw_shape(c, 1, b), c.stroke(unit([(.3, .4), (.7, .4)], b), INK, max(1, (b[2] - b[0]) / 16)), c.stroke(unit([(.3, .6), (.6, .6)], b), INK, max(1, (b[2] - b[0]) / 16))),
    42221: lambda c, b: draw_shape(c, 12, b),
    42222: lambda c, b: (draw_shape(c, 4, b), pen(c, area([(.5, .5), (1, .5), (1, 1), (.5, 1)], b))),
    42047: lambda c, b: draw_shape(c, 16, b),
    42205: lambda c, b: draw_shadow(c, (1, 1), b),
    42215: lambda c, b: draw_shape(c, 20, b, 0),
    42216: lambda c, b: draw_shape(c, 33, b, 1),
    42217: lambda c, b: draw_shape(c, 3, b),
    42218: lambda c, b: draw_shape(c, 13, b),
    42219: lambda c, b: draw_shape(c, 110, b),
    42220: lambda c, b: draw_shape(c, 12, b),
    42311: lambda c, b: draw_shadow(c, None, b),
    42309: lambda c, b: (paint_bucket(c, b), colour_bar(c, b, FILL)),
    42320: lambda c, b: (draw_shape(c, 1, b),),
    42312: lambda c, b: (c.fill([unit(ellipse(.5, .5, .45, .45), b)], WHITE), [c.fill([unit(ellipse(.5 + .25 * math.cos(a), .5 + .25 * math.sin(a), .13, .13, 10), b)], col) for a, col in zip((0, 1.6, 3.2, 4.8), (RED, GREEN, FILL, ACCENT))]),
    42313: lambda c, b: (paint_bucket(c, b), colour_bar(c, b, GREY)),
    42316: lambda c, b: draw_shadow(c, None, b),
    42314: lambda c, b: (pen(c, b), colour_bar(c, b, INK)),
    42317: lambda c, b: COMMANDS[42312](c, b),
    42322: lambda c, b: letter_icon(c, b, INK),
    42323: lambda c, b: COMMANDS[42312](c, b),
    42212: lambda c, b: draw_shadow(c, "on", b),
    42310: lambda c, b: [c.fill([area_poly(b, (i % 3) / 3, (i // 3) / 3)], col) for i, col in enumerate((INK, RED, ACCENT, GREEN, FILL, (130, 90, 200), GREY, PAPER, (251, 223, 83)))],
    42315: lambda c, b: COMMANDS[42310](c, b),
    42306: lambda c, b: COMMANDS[42310](c, b),
    42214: lambda c, b: COMMANDS[42312](c, b),
    # PDF and cloud tabs
    42368: lambda c, b: (document(c, b), c.fill([unit([(.05, .55), (.6, .55), (.6, .9), (.05, .9)], b)], RED)),
    42379: lambda c, b: (cloud(c, b), arrow_glyph(c, area([(.3, .35), (.8, .35), (.8, 1), (.3, 1)], b), 3)),
    42380: lambda c, b: (cloud(c, b), document(c, area([(.45, .4), (1, .4), (1, 1), (.45, 1)], b))),
    42381: lambda c, b: (cloud(c, b), arrow_glyph(c, area([(.3, .35), (.8, .35), (.8, 1), (.3, 1)], b), 1)),
    # framework command images
    1364: lambda c, b: (c.fill([unit(rounded(.05, .15, .95, .75, .1) + [(.4, .75), (.2, .95), (.3, .75)], b)], FILL), c.stroke(unit(rounded(.05, .15, .95, .75, .1), b), INK, max(1, (b[2] - b[0]) / 16), closed=True)),
    43201: lambda c, b: (document(c, b), arrow_glyph(c, area([(.3, .4), (1, .4), (1, 1), (.3, 1)], b), 0)),
    43202: lambda c, b: (document(c, b), c.fill([unit([(.45, .5), (.95, .75), (.45, 1)], b)], GREEN)),
    1418: lambda c, b: (gear(c, b),),
    57665: lambda c, b: (c.fill([unit(rounded(.1, .1, .9, .9, .15), b)], RED), c.stroke(unit([(.3, .3), (.7, .7)], b), WHITE, max(1, (b[2] - b[0]) / 8)), c.stroke(unit([(.7, .3), (.3, .7)], b), WHITE, max(1, (b[2] - b[0]) / 8))),
    40320: lambda c, b: (c.fill([unit(ellipse(.5, .5, .48, .48), b)], (230, 110, 30)), c.fill([unit(ellipse(.5, .5, .28, .28), b)], WHITE), c.fill([unit(ellipse(.5, .5, .14, .14), b)], (230, 110, 30))),
    23162: lambda c, b: (document(c, b), gear(c, area([(.4, .4), (1, .4), (1, 1), (.4, 1)], b))),
    57600: lambda c, b: document(c, b),
    57601: lambda c, b: (folder(c, b), arrow_glyph(c, area([(.4, 0), (1, 0), (1, .5), (.4, .5)], b), 3)),
    57603: lambda c, b: (c.fill([unit([(.1, .1), (.9, .1), (.9, .9), (.1, .9)], b)], (60, 90, 160)), c.fill([unit([(.25, .1), (.75, .1), (.75, .4), (.25, .4)], b)], WHITE)),
    57607: lambda c, b: (c.fill([unit([(.1, .4), (.9, .4), (.9, .8), (.1, .8)], b)], GREY), document(c, area([(.2, 0), (.8, 0), (.8, .5), (.2, .5)], b))),
    57635: lambda c, b: (c.stroke(unit([(.3, .1), (.65, .7)], b), INK, max(1, (b[2] - b[0]) / 12)), c.stroke(unit([(.7, .1), (.35, .7)], b), INK, max(1, (b[2] - b[0]) / 12)), c.fill([unit(ellipse(.3, .8, .13, .13, 10), b), unit(ellipse(.7, .8, .13, .13, 10), b)], RED)),
    57634: lambda c, b: (document(c, area([(0, 0), (.65, 0), (.65, .7), (0, .7)], b)), document(c, area([(.35, .3), (1, .3), (1, 1), (.35, 1)], b))),
    57637: lambda c, b: (c.fill([unit([(.15, .15), (.85, .15), (.85, .95), (.15, .95)], b)], (170, 120, 60)), document(c, area([(.35, .35), (1, .35), (1, 1), (.35, 1)], b))),
    57643: lambda c, b: c.fill([unit([(.1, .5), (.45, .2), (.45, .4), (.9, .4), (.9, .8), (.75, .8), (.75, .6), (.45, .6), (.45, .8)], b)], (60, 90, 160)),
    57644: lambda c, b: c.fill([unit([(.9, .5), (.55, .2), (.55, .4), (.1, .4), (.1, .8), (.25, .8), (.25, .6), (.55, .6), (.55, .8)], b)], (60, 90, 160)),
    57636: lambda c, b: (c.stroke(unit([(.2, .2), (.8, .8)], b), RED, max(1, (b[2] - b[0]) / 7)), c.stroke(unit([(.8, .2), (.2, .8)], b), RED, max(1, (b[2] - b[0]) / 7))),
    57641: lambda c, b: (c.fill([unit(ellipse(.42, .42, .3, .3), b)], WHITE), c.stroke(unit(ellipse(.42, .42, .3, .3), b), INK, max(1, (b[2] - b[0]) / 12), closed=True), c.stroke(unit([(.65, .65), (.92, .92)], b), INK, max(1, (b[2] - b[0]) / 8))),
}
# The macro tool bar's large images show what its small ones show.
for small, big in ((57600, 42063), (57601, 42064), (57603, 42071), (57607, 42031), (57635, 2800), (57634, 2785), (57637, 42002),
                   (57643, 42003), (57644, 42004), (57636, 42018), (57641, 42049)):
    COMMANDS[big] = COMMANDS[small]
# Commands of the macro tool bars.
COMMANDS[1419] = COMMANDS[43201]
COMMANDS[1463] = COMMANDS[43202]
COMMANDS[1498] = COMMANDS[1418]
# Tool bars of the framework.
COMMANDS[45008] = lambda c, b: (document(c, b), c.fill([unit([(.45, .55), (.95, .55), (.95, .95), (.45, .95)], b)], ACCENT))
COMMANDS[45017] = lambda c, b: (c.stroke(unit([(.55, .1), (.4, .1), (.35, .9), (.2, .9)], b), INK, max(1, (b[2] - b[0]) / 12)), c.stroke(unit([(.25, .45), (.55, .45)], b), INK, max(1, (b[2] - b[0]) / 12)), c.stroke(unit([(.6, .5), (.9, .9)], b), INK, max(1, (b[2] - b[0]) / 14)), c.stroke(unit([(.9, .5), (.6, .9)], b), INK, max(1, (b[2] - b[0]) / 14)))
COMMANDS[45019] = lambda c, b: c.stroke(unit([(.15, .55), (.4, .8), (.85, .2)], b), GREEN, max(1, (b[2] - b[0]) / 7))
COMMANDS[45012] = lambda c, b: COMMANDS[57636](c, b)
# The text-effect sheet's window icon: its first text-art shape.
COMMANDS[4038] = lambda c, b: draw_text_art(c, TEXT_ART[42324], b)
COMMANDS[45031] = lambda c, b: c.fill([unit([(.3, .15), (.75, .5), (.3, .85)], b)], INK)
COMMANDS[45032] = lambda c, b: c.fill([unit([(.7, .15), (.25, .5), (.7, .85)], b)], INK)
COMMANDS[45029] = lambda c, b: (c.fill([unit([(.75, .15), (.35, .5), (.75, .85)], b)], INK), c.fill([unit([(.2, .15), (.3, .15), (.3, .85), (.2, .85)], b)], INK))
COMMANDS[45030] = lambda c, b: (c.fill([unit([(.25, .15), (.65, .5), (.25, .85)], b)], INK), c.fill([unit([(.7, .15), (.8, .15), (.8, .85), (.7, .85)], b)], INK))
COMMANDS[45027] = lambda c, b: (c.fill([unit(table_cells(), b)], WHITE), c.fill([unit([(.4, .2), (.6, .2), (.6, .8), (.4, .8)], b), unit([(.2, .4), (.8, .4), (.8, .6), (.2, .6)], b)], GREEN))
COMMANDS[45028] = lambda c, b: (c.fill([unit(table_cells(), b)], WHITE), c.fill([unit([(.2, .4), (.8, .4), (.8, .6), (.2, .6)], b)], RED))
COMMANDS[45026] = lambda c, b: (document(c, b), c.fill([unit([(.05, .45), (.5, .45), (.5, .9), (.05, .9)], b)], ACCENT))
for combo in (23170, 23171, 23172, 55255, 55261, 55262):
    COMMANDS[combo] = lambda c, b: (c.fill([unit([(0, .2), (1, .2), (1, .8), (0, .8)], b)], WHITE), c.stroke(unit([(0, .2), (1, .2), (1, .8), (0, .8)], b), INK, 1, closed=True), c.fill([unit([(.6, .4), (.9, .4), (.75, .65)], b)], INK))
for cmd, glyph in ((45022, 57641), (45023, 57641),
                   (45042, 57600), (45043, 57601), (45044, 57603),
                   (45162, 42035), (45163, 42096), (45164, 57601), (45165, 57603), (55248, 42313), (55249, 42309),
                   (55250, 42312)):
    COMMANDS.setdefault(cmd, COMMANDS[glyph])

# The presentation program's classic tool bars.
for combo in (40234, 42307, 42308):
    COMMANDS[combo] = COMMANDS[23170]


def border_sides(c, box, sides):
    """A square whose named sides (l, r, t, b) are drawn dark and the rest dotted grey."""
    x0, y0, x1, y1 = box
    w = max(1, (x1 - x0) / 10)
    edges = {"t": [(x0, y0 + w / 2), (x1, y0 + w / 2)], "b": [(x0, y1 - w / 2), (x1, y1 - w / 2)],
             "l": [(x0 + w / 2, y0), (x0 + w / 2, y1)], "r": [(x1 - w / 2, y0), (x1 - w / 2, y1)]}
    c.fill([[(x0, y0), (x1, y0), (x1, y1), (x0, y1)]], WHITE)
    for side, line in edges.items():
        if side not in sides:
            (ax, ay), (bx, by) = line
            n = 8
            for k in range(0, n, 2):
                c.stroke([(ax + (bx - ax) * k / n, ay + (by - ay) * k / n), (ax + (bx - ax) * (k + 1) / n, ay + (by - ay) * (k + 1) / n)], GREY, 1)
    for side in sides:
        c.stroke(edges[side], INK, w)


# The border-side commands: all four, bottom, left, none, right, top.
for cmd, sides in ((38500, "lrtb"), (38501, "b"), (38502, "l"), (38503, ""), (38504, "r"), (38505, "t")):
    COMMANDS[cmd] = lambda c, b, sides=sides: border_sides(c, b, sides)


def text_lines(c, box, align):
    """Four lines of text, long and short, set left (0), centred (1) or right (2)."""
    w = max(1, (box[2] - box[0]) / 12)
    for n, v in enumerate((.2, .4, .6, .8)):
        length = .8 if n % 2 == 0 else .5
        u0 = (.1, .5 - length / 2, .9 - length)[align]
        c.stroke(unit([(u0, v), (u0 + length, v)], box), INK, w)


def letter(c, box, shear=0.0, colour=INK):
    x0, y0, x1, y1 = box
    inner = (x0 + (x1 - x0) * .15, y0 + (y1 - y0) * .05, x0 + (x1 - x0) * .85, y0 + (y1 - y0) * .75)
    polys = glyph_a(inner)
    if shear:
        polys = [[(x + shear * (inner[3] - y), y) for x, y in poly] for poly in polys]
    c.fill(polys, colour)


def triangle(c, box, up, colour=GREEN):
    c.fill([unit([(.6, .35), (1, .35), (.8, .05)] if up else [(.6, .05), (1, .05), (.8, .35)], box)], colour)


COMMANDS[42007] = lambda c, b: (letter(c, b), c.stroke(glyph_a((b[0] + (b[2] - b[0]) * .15, b[1] + (b[3] - b[1]) * .05, b[0] + (b[2] - b[0]) * .85, b[1] + (b[3] - b[1]) * .75))[0], INK, max(1, (b[2] - b[0]) / 10), closed=True))
COMMANDS[42008] = lambda c, b: letter(c, area([(0, 0), (.85, 0), (.85, 1), (0, 1)], b), .3)
COMMANDS[42009] = lambda c, b: (letter(c, b), colour_bar(c, b, INK))
COMMANDS[42015] = lambda c, b: text_lines(c, b, 0)
COMMANDS[42014] = lambda c, b: text_lines(c, b, 1)
COMMANDS[42013] = lambda c, b: text_lines(c, b, 2)
COMMANDS[42039] = lambda c, b: (letter(c, area([(0, .2), (.8, .2), (.8, 1), (0, 1)], b)), triangle(c, b, True))
COMMANDS[42040] = lambda c, b: (letter(c, area([(0, .3), (.7, .3), (.7, 1), (0, 1)], b)), triangle(c, b, False, RED))
COMMANDS[42016] = lambda c, b: (text_lines(c, area([(.3, 0), (1, 0), (1, 1), (.3, 1)], b), 0), arrow_glyph(c, area([(0, .3), (.35, .3), (.35, .7), (0, .7)], b), 0))
COMMANDS[42017] = lambda c, b: (text_lines(c, area([(.3, 0), (1, 0), (1, 1), (.3, 1)], b), 0), arrow_glyph(c, area([(0, .3), (.35, .3), (.35, .7), (0, .7)], b), 2, RED))
COMMANDS[42100] = lambda c, b: (letter(c, area([(0, 0), (.6, 0), (.6, 1), (0, 1)], b)), letter(c, area([(.5, .35), (1, .35), (1, 1), (.5, 1)], b), 0, GREY))
COMMANDS[17294] = lambda c, b: (document(c, area([(0, 0), (.8, 0), (.8, 1), (0, 1)], b)), c.fill([unit([(.7, .45), (.8, .45), (.8, .6), (.95, .6), (.95, .7), (.8, .7), (.8, .85), (.7, .85), (.7, .7), (.55, .7), (.55, .6), (.7, .6)], b)], GREEN))
COMMANDS[40475] = lambda c, b: (c.fill([area_poly(b, 0, 0, .5), area_poly(b, .5, 0, .5), area_poly(b, 0, .5, .5), area_poly(b, .5, .5, .5)], WHITE), [c.stroke(area_poly(b, u, v, .5), INK, 1, closed=True) for u in (0, .5) for v in (0, .5)])
COMMANDS[40202] = lambda c, b: c.fill([unit([(.25, .1), (.85, .5), (.25, .9)], b)], GREEN)


def slide_face(c, box):
    p = unit([(.05, .15), (.95, .15), (.95, .85), (.05, .85)], box)
    c.fill([p], WHITE)
    c.stroke(p, INK, max(1, (box[2] - box[0]) / 16), closed=True)


# The tabbed view's tabs: normal (a slide with its title and text), master (a slide under a bar of
# common parts) and sorter (four slides).
COMMANDS[40201] = lambda c, b: (slide_face(c, b), c.fill([unit([(.15, .25), (.85, .25), (.85, .38), (.15, .38)], b)], ACCENT), [c.stroke(unit([(.2, v), (.75, v)], b), GREY, max(1, (b[2] - b[0]) / 16)) for v in (.52, .64, .76)])
COMMANDS[40203] = lambda c, b: (slide_face(c, b), c.fill([unit([(.05, .15), (.95, .15), (.95, .35), (.05, .35)], b)], FILL), c.fill([unit([(.05, .72), (.95, .72), (.95, .85), (.05, .85)], b)], FILL))
COMMANDS[40253] = lambda c, b: [slide_face(c, area([(u, v), (u + .45, v), (u + .45, v + .45), (u, v + .45)], b)) for u in (.03, .52) for v in (.03, .52)]
COMMANDS[40345] = lambda c, b: (document(c, b), c.fill([unit([(.4, .45), (.8, .7), (.4, .95)], b)], GREEN))
COMMANDS[40214] = lambda c, b: (document(c, b), c.stroke(unit([(.15, .9), (.9, .1)], b), RED, max(1, (b[2] - b[0]) / 10)))


# ---- the word processor's ribbon and tool-bar commands ----
# Its Font and Paragraph groups show images without captions, so each command gets a picture
# that says what it does; the rest keep the plain pictures of command_icon.

def _w(box, d=16):
    return max(1, (box[2] - box[0]) / d)


def lines_at(c, box, rows, u0=.1, u1=.9, colour=INK):
    for v in rows:
        c.stroke(unit([(u0, v), (u1, v)], box), colour, _w(box, 12))


def justified(c, box):
    lines_at(c, box, (.2, .4, .6), .1, .9)
    lines_at(c, box, (.8,), .1, .55)


def bulleted(c, box, marks):
    """Three list items: a mark each, then a line of text."""
    for n, v in enumerate((.2, .5, .8)):
        marks(c, box, n, v)
        c.stroke(unit([(.4, v), (.92, v)], box), INK, _w(box, 12))


def dot_mark(c, box, n, v):
    c.fill([unit(ellipse(.16, v, .09, .09, 10), box)], FILL)


def digit_mark(c, box, n, v):
    h = .11
    w = _w(box, 14)
    if n == 0:
        c.stroke(unit([(.13, v - h + .03), (.19, v - h), (.19, v + h)], box), ACCENT, w)
    elif n == 1:
        c.stroke(unit([(.09, v - h + .02), (.2, v - h), (.24, v - .03), (.09, v + h), (.25, v + h)], box), ACCENT, w)
    else:
        c.stroke(unit([(.09, v - h), (.24, v - h), (.15, v - .01), (.24, v + .05), (.09, v + h)], box), ACCENT, w)


def pilcrow(c, box):
    c.fill([unit(ellipse(.42, .3, .2, .2, 16, math.pi / 2, 3 * math.pi / 2), box) + unit([(.42, .1), (.42, .5)], box)], INK)
    c.stroke(unit([(.44, .12), (.44, .9)], box), INK, _w(box, 9))
    c.stroke(unit([(.66, .12), (.66, .9)], box), INK, _w(box, 9))
    c.stroke(unit([(.4, .1), (.78, .1)], box), INK, _w(box, 9))


def brush(c, box):
    c.fill([unit([(.15, .08), (.85, .08), (.85, .42), (.15, .42)], box)], ACCENT)
    c.stroke(unit([(.15, .08), (.85, .08), (.85, .42), (.15, .42)], box), INK, _w(box, 20), closed=True)
    c.fill([unit([(.4, .42), (.6, .42), (.56, .95), (.44, .95)], box)], INK)


def magnifier(c, box, sign=None):
    COMMANDS[57641](c, box)
    if sign:
        w = _w(box, 10)
        c.stroke(unit([(.3, .42), (.54, .42)], box), INK, w)
        if sign == "+":
            c.stroke(unit([(.42, .3), (.42, .54)], box), INK, w)


def pointer(c, box):
    p = unit([(.3, .05), (.3, .8), (.45, .65), (.58, .95), (.7, .9), (.57, .6), (.78, .6)], box)
    c.fill([p], WHITE)
    c.stroke(p, INK, _w(box, 16), closed=True)


def picture(c, box):
    p = unit([(.05, .15), (.95, .15), (.95, .85), (.05, .85)], box)
    c.fill([p], (200, 225, 250))
    c.fill([unit([(.05, .85), (.35, .45), (.55, .7), (.7, .55), (.95, .85)], box)], GREEN)
    c.fill([unit(ellipse(.72, .33, .09, .09, 12), box)], ACCENT)
    c.stroke(p, INK, _w(box, 16), closed=True)


def table_grid(c, box, header=FILL):
    p = unit([(.05, .1), (.95, .1), (.95, .9), (.05, .9)], box)
    c.fill([p], WHITE)
    c.fill([unit([(.05, .1), (.95, .1), (.95, .33), (.05, .33)], box)], header)
    for v in (.33, .57):
        c.stroke(unit([(.05, v), (.95, v)], box), INK, _w(box, 20))
    for u in (.35, .65):
        c.stroke(unit([(u, .1), (u, .9)], box), INK, _w(box, 20))
    c.stroke(p, INK, _w(box, 16), closed=True)


def page_band(c, box, top):
    document(c, box, False)
    v0, v1 = (.05, .22) if top else (.78, .95)
    c.fill([unit([(.2, v0), (.85, v0), (.85, v1), (.2, v1)], box)], ACCENT)


def clock(c, box):
    c.fill([unit(ellipse(.5, .5, .42, .42), box)], WHITE)
    c.stroke(unit(ellipse(.5, .5, .42, .42), box), INK, _w(box, 12), closed=True)
    c.stroke(unit([(.5, .5), (.5, .22)], box), INK, _w(box, 10))
    c.stroke(unit([(.5, .5), (.7, .6)], box), INK, _w(box, 10))


def omega(c, box):
    w = _w(box, 9)
    c.stroke(unit(ellipse(.5, .45, .3, .32, 16, .75 * math.pi, 2.25 * math.pi), box), INK, w)
    c.stroke(unit([(.1, .88), (.36, .88)], box), INK, w)
    c.stroke(unit([(.64, .88), (.9, .88)], box), INK, w)


def text_box(c, box):
    p = unit([(.05, .1), (.95, .1), (.95, .9), (.05, .9)], box)
    c.fill([p], WHITE)
    c.stroke(p, INK, _w(box, 16), closed=True)
    letter(c, area([(.15, .2), (.55, .2), (.55, .8), (.15, .8)], box))
    lines_at(c, box, (.4, .6, .78), .6, .85, GREY)


def chain(c, box):
    w = _w(box, 10)
    c.stroke(unit(rounded(.05, .35, .6, .65, .15), box), FILL, w, closed=True)
    c.stroke(unit(rounded(.4, .35, .95, .65, .15), box), INK, w, closed=True)


def bars(c, box):
    for u, top, colour in ((.12, .45, FILL), (.4, .2, ACCENT), (.68, .55, GREEN)):
        c.fill([unit([(u, top), (u + .22, top), (u + .22, .9), (u, .9)], box)], colour)
    c.stroke(unit([(.05, .9), (.95, .9)], box), INK, _w(box, 16))


def envelope(c, box):
    p = unit([(.05, .22), (.95, .22), (.95, .8), (.05, .8)], box)
    c.fill([p], PAPER)
    c.stroke(p, INK, _w(box, 16), closed=True)
    c.stroke(unit([(.05, .22), (.5, .55), (.95, .22)], box), INK, _w(box, 16))


def page_columns(c, box):
    document(c, box, False)
    c.fill([unit([(.22, .1), (.83, .1), (.83, .92), (.22, .92)], box)], PAPER)
    lines_at(c, box, (.25, .4, .55, .7, .85), .28, .5)
    lines_at(c, box, (.25, .4, .55, .7), .57, .78)


def page_margins(c, box):
    document(c, box, False)
    c.fill([unit([(.22, .1), (.83, .1), (.83, .92), (.22, .92)], box)], PAPER)
    p = unit([(.32, .2), (.73, .2), (.73, .82), (.32, .82)], box)
    c.stroke(p, FILL, _w(box, 16), closed=True)


def orientation(c, box):
    document(c, area([(0, 0), (.7, 0), (.7, 1), (0, 1)], box), False)
    p = unit([(.35, .45), (.98, .45), (.98, .95), (.35, .95)], box)
    c.fill([p], PAPER)
    c.stroke(p, INK, _w(box, 20), closed=True)
    lines_at(c, box, (.62, .78), .45, .88, GREY)


def page_size(c, box):
    document(c, area([(.2, 0), (1, 0), (1, 1), (.2, 1)], box), False)
    w = _w(box, 14)
    c.stroke(unit([(.12, .1), (.12, .9)], box), RED, w)
    c.fill([unit([(.02, .22), (.12, .05), (.22, .22)], box), unit([(.02, .78), (.12, .95), (.22, .78)], box)], RED)


def page_break(c, box):
    c.fill([unit([(.2, .05), (.8, .05), (.8, .38), (.2, .38)], box), unit([(.2, .62), (.8, .62), (.8, .95), (.2, .95)], box)], PAPER)
    c.stroke(unit([(.2, .38), (.2, .05), (.8, .05), (.8, .38)], box), INK, _w(box, 20))
    c.stroke(unit([(.2, .62), (.2, .95), (.8, .95), (.8, .62)], box), INK, _w(box, 20))
    for k in range(4):
        c.stroke(unit([(.05 + k * .25, .5), (.17 + k * .25, .5)], box), FILL, _w(box, 12))


def table_edit(c, box, where, colour=GREEN):
    """A table with a bar where rows or columns go in: above, below, left or right."""
    table_grid(c, area([(.15, .15), (.85, .15), (.85, .85), (.15, .85)], box) if where else box, WHITE)
    bar = {"above": [(.1, 0), (.9, 0), (.9, .16), (.1, .16)], "below": [(.1, .84), (.9, .84), (.9, 1), (.1, 1)],
           "left": [(0, .1), (.16, .1), (.16, .9), (0, .9)], "right": [(.84, .1), (1, .1), (1, .9), (.84, .9)]}.get(where)
    if bar:
        c.fill([unit(bar, box)], colour)


def table_delete(c, box):
    table_grid(c, box, WHITE)
    COMMANDS[57636](c, area([(.35, .35), (1, .35), (1, 1), (.35, 1)], box))


def merge_cells(c, box, split):
    p = unit([(.05, .2), (.95, .2), (.95, .8), (.05, .8)], box)
    c.fill([p], WHITE)
    c.stroke(p, INK, _w(box, 16), closed=True)
    if split:
        c.stroke(unit([(.5, .2), (.5, .8)], box), INK, _w(box, 16))
        arrow_glyph(c, area([(.08, .35), (.42, .35), (.42, .65), (.08, .65)], box), 2, FILL)
        arrow_glyph(c, area([(.58, .35), (.92, .35), (.92, .65), (.58, .65)], box), 0, FILL)
    else:
        arrow_glyph(c, area([(.08, .35), (.45, .35), (.45, .65), (.08, .65)], box), 0, FILL)
        arrow_glyph(c, area([(.55, .35), (.92, .35), (.92, .65), (.55, .65)], box), 2, FILL)


def line_spacing(c, box):
    lines_at(c, box, (.2, .4, .6, .8), .45, .92)
    w = _w(box, 14)
    c.stroke(unit([(.18, .1), (.18, .9)], box), FILL, w)
    c.fill([unit([(.05, .25), (.18, .05), (.31, .25)], box), unit([(.05, .75), (.18, .95), (.31, .75)], box)], FILL)


def strike(c, box):
    letter(c, box)
    c.stroke(unit([(.05, .45), (.95, .45)], box), RED, _w(box, 9))


def script(c, box, up):
    if up:
        letter(c, area([(0, .3), (.65, .3), (.65, 1), (0, 1)], box))
        letter(c, area([(.6, 0), (1, 0), (1, .5), (.6, .5)], box), 0, FILL)
    else:
        letter(c, area([(0, 0), (.65, 0), (.65, .75), (0, .75)], box))
        letter(c, area([(.6, .5), (1, .5), (1, 1), (.6, 1)], box), 0, FILL)


def clear_format(c, box):
    letter(c, area([(0, 0), (.75, 0), (.75, .85), (0, .85)], box))
    c.fill([unit([(.5, .75), (.75, .5), (.98, .72), (.73, .97)], box)], (240, 150, 170))


def spelling(c, box):
    letter(c, area([(.1, 0), (.9, 0), (.9, .7), (.1, .7)], box))
    c.stroke(unit([(.35, .8), (.5, .95), (.9, .55)], box), GREEN, _w(box, 8))


def book(c, box):
    p = unit([(.15, .08), (.85, .08), (.85, .92), (.15, .92)], box)
    c.fill([p], RED)
    c.fill([unit([(.25, .08), (.32, .08), (.32, .92), (.25, .92)], box)], (150, 30, 25))
    lines_at(c, box, (.3, .45), .42, .75, WHITE)


def full_screen(c, box):
    p = unit([(.1, .15), (.9, .15), (.9, .85), (.1, .85)], box)
    c.fill([p], WHITE)
    c.stroke(p, INK, _w(box, 16), closed=True)
    for corner in ([(.18, .23), (.42, .23), (.18, .45)], [(.82, .23), (.58, .23), (.82, .45)],
                   [(.18, .77), (.42, .77), (.18, .55)], [(.82, .77), (.58, .77), (.82, .55)]):
        c.fill([unit(corner, box)], FILL)


def rotate_arrow(c, box):
    c.stroke(unit(ellipse(.5, .55, .32, .32, 20, .1 * math.pi, 1.6 * math.pi), box), GREEN, _w(box, 9))
    c.fill([unit([(.62, .05), (.9, .28), (.58, .38)], box)], GREEN)


def help_mark(c, box):
    c.fill([unit(ellipse(.5, .5, .45, .45), box)], (60, 90, 160))
    w = _w(box, 8)
    c.stroke(unit(ellipse(.5, .38, .15, .14, 12, math.pi, 2.4 * math.pi), box), WHITE, w)
    c.stroke(unit([(.5, .52), (.5, .62)], box), WHITE, w)
    c.fill([unit(ellipse(.5, .76, .06, .06, 8), box)], WHITE)


def goto_page(c, box):
    document(c, area([(.25, 0), (1, 0), (1, 1), (.25, 1)], box))
    arrow_glyph(c, area([(0, .3), (.6, .3), (.6, .75), (0, .75)], box), 0)


def replace_text(c, box):
    lines_at(c, box, (.22,), .1, .55, GREY)
    lines_at(c, box, (.8,), .45, .9)
    c.stroke(unit([(.75, .15), (.75, .5)], box), GREEN, _w(box, 12))
    c.fill([unit([(.6, .45), (.9, .45), (.75, .65)], box)], GREEN)


def styles_icon(c, box):
    p = unit([(.05, .1), (.95, .1), (.95, .9), (.05, .9)], box)
    c.fill([p], WHITE)
    c.stroke(p, INK, _w(box, 16), closed=True)
    letter(c, area([(.15, .2), (.5, .2), (.5, .75), (.15, .75)], box))
    letter(c, area([(.55, .2), (.88, .2), (.88, .75), (.55, .75)], box), .3, FILL)


def page_number(c, box):
    document(c, box, False)
    c.fill([unit([(.55, .72), (.78, .72), (.78, .9), (.55, .9)], box)], ACCENT)


def footnote(c, box):
    document(c, box, False)
    c.stroke(unit([(.3, .8), (.55, .8)], box), INK, _w(box, 16))
    c.fill([unit([(.62, .15), (.75, .15), (.75, .3), (.62, .3)], box)], ACCENT)


def word_count(c, box):
    document(c, box, False)
    c.fill([unit([(.1, .6), (.6, .6), (.6, .95), (.1, .95)], box)], ACCENT)


def page_setup(c, box):
    document(c, box, False)
    gear(c, area([(.45, .45), (1, .45), (1, 1), (.45, 1)], box))


def page_colour(c, box):
    document(c, box, False)
    paint_bucket(c, area([(.35, .35), (1, .35), (1, 1), (.35, 1)], box))


def nudge(quarter):
    return lambda c, b: arrow_glyph(c, b, quarter, INK)


def layered(c, box, front):
    back, fore = (area([(0, 0), (.6, 0), (.6, .6), (0, .6)], box), area([(.4, .4), (1, .4), (1, 1), (.4, 1)], box))
    for n, r in enumerate((back, fore)):
        p = unit([(0, 0), (1, 0), (1, 1), (0, 1)], r)
        c.fill([p], (FILL if (n == 1) == front else WHITE))
        c.stroke(p, INK, _w(box, 16), closed=True)


def contents(c, box):
    document(c, box, False)
    for v, u0 in ((.3, .3), (.45, .38), (.6, .38), (.75, .3)):
        c.stroke(unit([(u0, v), (.55, v)], box), INK, _w(box, 20))
        c.fill([unit(ellipse(.68, v, .03, .03, 6), box)], GREY)


def wrap_text(c, box):
    lines_at(c, box, (.1, .9), .05, .95)
    lines_at(c, box, (.37, .63), .05, .22)
    lines_at(c, box, (.37, .63), .78, .95)
    picture(c, area([(.28, .25), (.72, .25), (.72, .75), (.28, .75)], box))


def column_guides(c, box):
    page_columns(c, box)
    for k in range(6):
        c.stroke(unit([(.535, .12 + k * .14), (.535, .19 + k * .14)], box), FILL, _w(box, 16))


def windows(c, box, arrangement):
    """Document windows: two side by side, one above the other, or stepped."""
    frames = {"new": [(.05, .05, .65, .6), (.35, .4, .95, .95)], "cascade": [(.05, .05, .7, .6), (.2, .2, .85, .75), (.35, .35, .95, .9)],
              "rows": [(.05, .05, .95, .47), (.05, .53, .95, .95)], "cols": [(.05, .05, .47, .95), (.53, .05, .95, .95)],
              "split": [(.05, .05, .95, .95)]}[arrangement]
    for x0, y0, x1, y1 in frames:
        p = unit([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], box)
        c.fill([p], WHITE)
        c.fill([unit([(x0, y0), (x1, y0), (x1, y0 + .12), (x0, y0 + .12)], box)], FILL)
        c.stroke(p, INK, _w(box, 16), closed=True)
    if arrangement == "split":
        c.stroke(unit([(.05, .55), (.95, .55)], box), INK, _w(box, 12))


def frame_icon(c, box):
    p = unit([(.1, .1), (.9, .1), (.9, .9), (.1, .9)], box)
    c.fill([p], WHITE)
    for k in range(8):
        u = .1 + k * .1
        c.stroke(unit([(u, .1), (u + .05, .1)], box), INK, _w(box, 16))
        c.stroke(unit([(u, .9), (u + .05, .9)], box), INK, _w(box, 16))
        c.stroke(unit([(.1, u), (.1, u + .05)], box), INK, _w(box, 16))
        c.stroke(unit([(.9, u), (.9, u + .05)], box), INK, _w(box, 16))
    lines_at(c, box, (.35, .5, .65), .25, .75, GREY)


def callout(c, box):
    p = unit(rounded(.05, .1, .95, .65, .12), box) + unit([(.45, .65), (.25, .95), (.3, .65)], box)
    c.fill([p], WHITE)
    c.stroke(unit(rounded(.05, .1, .95, .65, .12), box), INK, _w(box, 16), closed=True)
    lines_at(c, box, (.3, .45), .2, .8, GREY)


def caption(c, box):
    picture(c, area([(.05, 0), (.95, 0), (.95, .65), (.05, .65)], box))
    lines_at(c, box, (.85,), .2, .8)


def field_mark(c, box, colour=ACCENT):
    c.fill([unit([(.05, .3), (.95, .3), (.95, .7), (.05, .7)], box)], (220, 220, 220))
    c.stroke(unit([(.12, .3), (.05, .3), (.05, .7), (.12, .7)], box), colour, _w(box, 10))
    c.stroke(unit([(.88, .3), (.95, .3), (.95, .7), (.88, .7)], box), colour, _w(box, 10))
    lines_at(c, box, (.5,), .22, .78)


def hyphenation(c, box):
    lines_at(c, box, (.2, .45, .7), .1, .7)
    c.stroke(unit([(.78, .45), (.92, .45)], box), RED, _w(box, 10))


def distribute(c, box, rows):
    table_grid(c, box, WHITE)
    w = _w(box, 12)
    if rows:
        c.stroke(unit([(.5, .15), (.5, .85)], box), GREEN, w)
    else:
        c.stroke(unit([(.15, .5), (.85, .5)], box), GREEN, w)


def picture_tone(c, box, up, colour):
    picture(c, area([(0, 0), (.8, 0), (.8, .8), (0, .8)], box))
    triangle(c, area([(.3, .45), (1, .45), (1, 1), (.3, 1)], box), up, colour)


def disk_picture(c, box):
    picture(c, area([(0, 0), (.75, 0), (.75, .75), (0, .75)], box))
    COMMANDS[57603](c, area([(.45, .45), (1, .45), (1, 1), (.45, 1)], box))


def form_editor(c, box):
    document(c, box, False)
    for v in (.35, .6):
        c.stroke(unit([(.3, v), (.7, v), (.7, v + .12), (.3, v + .12)], box), INK, _w(box, 20), closed=True)
    pen(c, area([(.5, .5), (1, .5), (1, 1), (.5, 1)], box))


def convert_text(c, box):
    table_grid(c, area([(0, 0), (.55, 0), (.55, .6), (0, .6)], box), WHITE)
    lines_at(c, box, (.65, .8, .95), .4, .98)


def merge_document(c, box):
    envelope(c, area([(0, 0), (.7, 0), (.7, .7), (0, .7)], box))
    document(c, area([(.4, .3), (1, .3), (1, 1), (.4, 1)], box))


WORD_COMMANDS = {
    38535: COMMANDS[42007], 38545: COMMANDS[42008], 38559: COMMANDS[42009],
    38556: strike, 38718: lambda c, b: script(c, b, False), 38719: lambda c, b: script(c, b, True),
    38720: COMMANDS[42039], 38721: COMMANDS[42040], 38882: COMMANDS[42100], 38702: COMMANDS[42010],
    42041: clear_format,
    38538: lambda c, b: bulleted(c, b, dot_mark), 38546: lambda c, b: bulleted(c, b, digit_mark),
    38553: COMMANDS[42017], 38542: COMMANDS[42016],
    38550: COMMANDS[42015], 38548: COMMANDS[42014], 38551: COMMANDS[42013], 38549: justified,
    38723: line_spacing, 38657: pilcrow, 38942: pilcrow,
    38636: lambda c, b: (paint_bucket(c, b), colour_bar(c, b, (251, 223, 83))),
    38910: lambda c, b: (paint_bucket(c, b), colour_bar(c, b, FILL)),
    38911: lambda c, b: (paint_bucket(c, b), colour_bar(c, b, INK)),
    38629: COMMANDS[38500], 38630: COMMANDS[42291], 38909: COMMANDS[42097],
    38513: COMMANDS[57635], 38512: COMMANDS[57634], 38521: COMMANDS[57637], 38701: COMMANDS[57637],
    38872: brush, 38516: COMMANDS[57641], 38524: replace_text, 38519: goto_page, 38731: pointer, 38849: pointer,
    38557: styles_icon, 38727: styles_icon,
    38623: lambda c, b: magnifier(c, b, "+"), 38624: lambda c, b: magnifier(c, b, "-"), 38879: magnifier,
    38834: lambda c, b: (document(c, b), arrow_glyph(c, area([(0, .35), (1, .35), (1, .65), (0, .65)], b), 0, FILL)),
    38836: lambda c, b: (document(c, b), magnifier(c, area([(.4, .4), (1, .4), (1, 1), (.4, 1)], b))),
    38611: spelling, 38658: spelling, 38612: book, 38625: word_count,
    38750: table_grid, 38735: table_grid, 38893: table_grid, 38751: picture, 38736: picture,
    38752: lambda c, b: page_band(c, b, True), 38753: lambda c, b: page_band(c, b, False),
    38579: page_number, 38571: clock, 38581: omega, 38741: omega, 42118: text_box, 38663: chain,
    38575: footnote, 38691: bars, 38760: page_break, 38765: page_margins, 38767: orientation,
    38769: page_size, 38771: page_columns, 38761: page_setup, 38912: page_colour, 38913: page_colour,
    38856: lambda c, b: table_edit(c, b, "above"), 38857: lambda c, b: table_edit(c, b, "below"),
    38858: lambda c, b: table_edit(c, b, "left"), 38859: lambda c, b: table_edit(c, b, "right"),
    38847: table_delete, 38641: lambda c, b: merge_cells(c, b, False), 38642: lambda c, b: merge_cells(c, b, True),
    38616: full_screen, 38888: full_screen, 38839: COMMANDS[23162], 38891: COMMANDS[23162],
    38608: envelope, 38675: envelope, 38655: COMMANDS[40475],
    42032: lambda c, b: layered(c, b, True), 42034: lambda c, b: layered(c, b, False),
    42110: nudge(3), 42111: nudge(1), 42112: nudge(2), 42113: nudge(0), 42115: rotate_arrow,
    42187: lambda c, b: gear(c, b), 42200: lambda c, b: gear(c, b), 42199: help_mark, 57667: help_mark,
}
WORD_COMMANDS.update({
    38690: contents, 38783: wrap_text, 38775: column_guides, 38773: lambda c, b: (paint_bucket(c, b), colour_bar(c, b, GREY)),
    57648: lambda c, b: windows(c, b, "new"), 57650: lambda c, b: windows(c, b, "cascade"),
    57651: lambda c, b: windows(c, b, "rows"), 57652: lambda c, b: windows(c, b, "cols"), 57653: lambda c, b: windows(c, b, "split"),
    42092: lambda c, b: windows(c, b, "cascade"),
    38576: frame_icon, 38738: frame_icon, 38567: callout, 38568: caption, 38577: field_mark, 38692: lambda c, b: field_mark(c, b, GREEN),
    38740: field_mark, 38653: hyphenation, 38853: lambda c, b: distribute(c, b, False), 38854: lambda c, b: distribute(c, b, True),
    38643: lambda c, b: (table_grid(c, area([(0, 0), (1, 0), (1, .42), (0, .42)], b)), table_grid(c, area([(0, .58), (1, .58), (1, 1), (0, 1)], b), WHITE)),
    38825: lambda c, b: picture_tone(c, b, True, INK), 38826: lambda c, b: picture_tone(c, b, False, INK),
    38827: lambda c, b: picture_tone(c, b, True, ACCENT), 38828: lambda c, b: picture_tone(c, b, False, ACCENT),
    38829: lambda c, b: (picture(c, b), c.stroke(unit([(.1, .95), (.9, .95)], b), GREEN, _w(b, 10))),
    38830: lambda c, b: (picture(c, b), rotate_arrow(c, area([(.45, .45), (1, .45), (1, 1), (.45, 1)], b))),
    38831: disk_picture, 38892: picture, 38605: form_editor, 38748: form_editor, 38694: convert_text, 38899: convert_text,
    38609: merge_document, 39043: spelling, 38995: COMMANDS[23162], 42043: COMMANDS[23162],
    38860: lambda c, b: table_edit(c, b, "below"), 42027: COMMANDS[42035], 38835: lambda c, b: (lines_at(c, b, (.3, .5, .7)), arrow_glyph(c, area([(0, .8), (1, .8), (1, 1), (0, 1)], b), 0, FILL)),
    38585: page_colour, 1338: help_mark, 42193: book, 1339: lambda c, b: (cloud(c, b), arrow_glyph(c, area([(.3, .35), (.8, .35), (.8, 1), (.3, 1)], b), 3)),
})
# The groups' images, shown when a narrow window folds a group into one button.
for group, command in ((38722, 38535), (38728, 38516), (38732, 38521), (38733, 38550), (38810, 38550), (38734, 42035),
                       (38737, 38752), (38739, 38575), (38762, 38912), (38764, 42032), (38889, 38611), (38890, 57650),
                       (38894, 38857), (38895, 38641), (38896, 38854), (38897, 38548), (38898, 38629), (39038, 38675),
                       (39049, 38750), (42084, 38550)):
    WORD_COMMANDS.setdefault(group, WORD_COMMANDS.get(command) or COMMANDS[command])
for cmd, paint in WORD_COMMANDS.items():
    COMMANDS.setdefault(cmd, paint)


def draw(icon_id, c, box):
    if 42223 <= icon_id <= 42247 and icon_id % 2:  # a shadow item shows the image of the next id
        icon_id += 1
    if icon_id in SHAPES:
        t, sub = SHAPES[icon_id]
        draw_shape(c, t, box, sub)
    elif icon_id in TEXT_ART:
        draw_text_art(c, TEXT_ART[icon_id], box)
    elif icon_id in DASH:
        draw_dash(c, DASH[icon_id], box)
    elif icon_id in ARROWS:
        draw_arrow_style(c, ARROWS[icon_id], box)
    elif icon_id in WEIGHTS:
        draw_weight(c, WEIGHTS[icon_id], box)
    elif icon_id in SHADOWS:
        draw_shadow(c, SHADOWS[icon_id], box)
    elif icon_id in LINE_STYLES:
        kind, value = LINE_STYLES[icon_id]
        if kind == "w":
            draw_weight(c, (value, 0), box)
        else:
            draw_dash(c, value, box)
    elif icon_id in COMMANDS:
        COMMANDS[icon_id](c, box)
    else:
        raise KeyError(icon_id)


def sizes(icon_id):
    """The images an icon holds: 16 and 32 pixels, and the size its gallery shows it at."""
    extra = []
    if icon_id in DASH or icon_id in ARROWS:
        extra = [(124, 16)]
    elif icon_id in WEIGHTS:
        extra = [(92, 10)]
    elif icon_id in TEXT_ARTS_48:
        extra = [(48, 48)]
    return [(16, 16), (32, 32)] + extra


TEXT_ARTS_48 = set(TEXT_ART)
ICONS = sorted(set(SHAPES) | set(TEXT_ART) | set(DASH) | set(ARROWS) | set(WEIGHTS) | set(SHADOWS) | {
    k for k in COMMANDS if k not in (1419, 1463, 1498) and not 45000 <= k < 45200 and not 55000 <= k < 56000})


def render(icon_id, w, h, background=None):
    c = Canvas(w, h, background)
    pad = 0.5 if min(w, h) <= 16 else 1.0
    if w > h * 2 or h < 12:  # strips: lines across the whole width
        box = (pad, pad, w - pad, h - pad)
    else:
        s = min(w, h) - 2 * pad
        box = ((w - s) / 2, (h - s) / 2, (w + s) / 2, (h + s) / 2)
    draw(icon_id, c, box)
    return c


# ---- file formats ----

def ico(images):
    """An icon file of 32-bit images with their AND masks."""
    head = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    entries = b""
    offset = 6 + 16 * len(images)
    for c in images:
        pixels = b""
        for y in range(c.h - 1, -1, -1):
            for x in range(c.w):
                r, g, b, a = c.rgba(x, y)
                pixels += bytes((b, g, r, a))
        row = ((c.w + 31) // 32) * 4
        mask = b""
        for y in range(c.h - 1, -1, -1):
            bits = bytearray(row)
            for x in range(c.w):
                if c.rgba(x, y)[3] < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        image = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0) + pixels + mask
        entries += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(image), offset + len(body))
        body += image
    return head + entries + body


def bmp(c, background=(192, 192, 192)):
    """A 24-bit BMP file; transparent pixels take the background colour."""
    row = (c.w * 3 + 3) & ~3
    pixels = b""
    for y in range(c.h - 1, -1, -1):
        line = b""
        for x in range(c.w):
            r, g, b, a = c.rgba(x, y)
            k = a / 255
            br, bg, bb = background
            line += bytes((int(b * k + bb * (1 - k)), int(g * k + bg * (1 - k)), int(r * k + br * (1 - k))))
        pixels += line + b"\0" * (row - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, c.w, c.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def mono_bmp(rows):
    """A 1-bit bottom-up BMP file of 8-pixel rows (a byte a row): 0 black, 1 white."""
    stride = 4
    data = b"".join(bytes((r, 0, 0, 0)) for r in reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, 8, len(rows), 1, 1, 0, len(data), 2835, 2835, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + 8 + len(data), 0, 0, 54 + 8) + header + palette + data


def fill_patterns(path):
    """The two-colour fill patterns: a list of eight row bytes each."""
    patterns = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                patterns.append([int(b, 16) for b in line.split()])
    if len(patterns) != 48 or any(len(p) != 8 for p in patterns):
        raise SystemExit("%s: expected 48 patterns of 8 rows" % path)
    return patterns


def chart_pictures():
    """The chart sub-type pictures (bitmaps 16349 to 16394): id -> 32 x 32 rows of RGB."""
    W = 32
    white, frame = (255, 255, 255), (160, 160, 160)
    series = [(40, 60, 170), (190, 50, 50), (220, 190, 40)]

    def blank():
        px = [[white] * W for _ in range(W)]
        for i in range(W):
            px[0][i] = px[W - 1][i] = px[i][0] = px[i][W - 1] = frame
        return px

    def rect(px, x0, y0, x1, y1, c):
        for y in range(max(1, y0), min(W - 1, y1)):
            for x in range(max(1, x0), min(W - 1, x1)):
                px[y][x] = c

    def shade(c, f):
        return tuple(max(0, min(255, int(v * f))) for v in c)

    def line(px, pts, c, markers=False):
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            n = max(abs(xb - xa), abs(yb - ya), 1)
            for i in range(n + 1):
                x, y = xa + (xb - xa) * i // n, ya + (yb - ya) * i // n
                rect(px, x, y, x + 1, y + 2, c)
        if markers:
            for x, y in pts:
                rect(px, x - 1, y - 1, x + 2, y + 2, c)

    # Columns: three groups of values for two series, by layout.
    values = [(14, 8), (20, 12), (10, 16)]

    def columns(layout, style):
        px = blank()
        base = W - 3
        for g, (a, b) in enumerate(values):
            x = 3 + g * 9
            if layout == "clustered":
                parts = [(x, 4, base - a, base, 0), (x + 4, 4, base - b, base, 1)]
            elif layout == "stacked":
                parts = [(x, 7, base - a, base, 0), (x, 7, base - a - b, base - a, 1)]
            else:  # 100 %
                h = base - 3
                cut = base - h * a // (a + b)
                parts = [(x, 7, cut, base, 0), (x, 7, 3, cut, 1)]
            for x0, w, top, bottom, k in parts:
                c = series[k]
                if style == "cone":
                    for y in range(top, bottom):
                        half = (y - top) * w // max(1, 2 * (bottom - top)) + 1
                        mid = x0 + w // 2
                        rect(px, mid - half, y, mid + half, y + 1, c)
                    continue
                rect(px, x0, top, x0 + w, bottom, c)
                if style == "3d":
                    rect(px, x0 + w, top + 1, x0 + w + 1, bottom, shade(c, 0.6))
                    rect(px, x0 + 1, top - 1, x0 + w + 1, top, shade(c, 1.3))
                elif style == "cylinder":
                    rect(px, x0 + 1, top - 1, x0 + w - 1, top, shade(c, 1.3))
                    rect(px, x0 + w - 1, top, x0 + w, bottom, shade(c, 0.7))
        return px

    def turned(px):
        return [[px[W - 1 - x][y] for x in range(W)] for y in range(W)]

    pictures = {}
    n = 0
    for style in ("flat", "3d", "cone", "cylinder", "cylinder"):
        for layout in ("clustered", "stacked", "full"):
            col = columns(layout, style)
            pictures[16364 + n] = col
            pictures[16349 + n] = turned(col)
            n += 1
    # Areas.
    for k, layout in enumerate(("plain", "stacked", "full")):
        px = blank()
        tops = [(18, 10), (12, 8), (16, 12), (8, 14)] if layout != "full" else [(14, 14)] * 4
        for x in range(2, W - 2):
            t = (x - 2) * 3 // (W - 4)
            a, b = tops[t]
            first = W - 3 - a
            second = first - b if layout != "plain" else W - 3 - b
            rect(px, x, first, x + 1, W - 3, series[0])
            if layout == "plain":
                rect(px, x, max(second, first), x + 1, W - 3, series[1])
            else:
                rect(px, x, max(3, second), x + 1, first, series[1])
        pictures[16379 + k] = px
    # Lines: plain, stacked, 100 %, then plain and stacked with markers.
    lines = [
        ([(3, 22), (12, 14), (20, 18), (28, 8)], [(3, 26), (12, 22), (20, 24), (28, 18)]),
        ([(3, 24), (12, 20), (20, 21), (28, 16)], [(3, 14), (12, 8), (20, 10), (28, 4)]),
        ([(3, 20), (12, 16), (20, 18), (28, 14)], [(3, 4), (12, 4), (20, 4), (28, 4)]),
    ]
    for k in range(5):
        px = blank()
        a, b = lines[k % 3]
        line(px, a, series[0], markers=k >= 3)
        line(px, b, series[1], markers=k >= 3)
        pictures[16382 + k] = px

    def disc(px, cx, cy, r, colour_of, hole=0):
        for y in range(W):
            for x in range(W):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if hole * hole <= d2 <= r * r:
                    px[y][x] = colour_of(x - cx, y - cy)

    def slices(dx, dy):
        if dx >= 0 and dy < 0:
            return series[0]
        return series[1] if dy >= 0 else series[2]

    px = blank()
    disc(px, 16, 16, 12, slices)
    pictures[16387] = px
    px = blank()
    disc(px, 17, 15, 11, lambda dx, dy: series[0] if dx >= 0 and dy < 0 else white)
    disc(px, 15, 17, 11, lambda dx, dy: slices(dx, dy) if not (dx >= 2 and dy < -2) else px[17 + dy][15 + dx])
    pictures[16388] = px
    px = blank()
    disc(px, 16, 16, 12, slices, hole=6)
    pictures[16389] = px
    px = blank()
    for (cx, cy, r), c in zip([(10, 20, 5), (20, 12, 7), (24, 24, 3)], series):
        disc(px, cx, cy, r, lambda dx, dy, c=c: c)
    pictures[16390] = px
    points = [(4, 24), (10, 18), (16, 20), (22, 10), (27, 6)]
    for k in range(3):
        px = blank()
        if k >= 1:
            line(px, points, series[0])
        if k != 1:
            for x, y in points:
                rect(px, x - 1, y - 1, x + 2, y + 2, series[1])
        pictures[16391 + k] = px
    px = blank()
    for i, (hi, lo, close) in enumerate([(6, 20, 10), (10, 26, 18), (4, 16, 12), (8, 22, 14)]):
        x = 5 + i * 7
        rect(px, x, hi, x + 1, lo, (0, 0, 0))
        rect(px, x + 1, close, x + 3, close + 1, (0, 0, 0))
    pictures[16394] = px
    return pictures


def bmp_rows(rows):
    """A 32-bit bottom-up BMP file of rows of RGB."""
    w, h = len(rows[0]), len(rows)
    data = b"".join(bytes((b, g, r, 255)) for row in reversed(rows) for (r, g, b) in row)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54) + header + data


def font_type_marks():
    """The spreadsheet's font-type marks (bitmap 10012): two 16 x 15 images side by side on
    white, which an item copies onto itself by AND: a printer at x 0 and the TrueType mark (two
    overlapping letters T, grey behind black) at x 16."""
    white, black, grey, dark = (255, 255, 255), (0, 0, 0), (128, 128, 128), (64, 64, 64)
    rows = [[white] * 32 for _ in range(15)]

    def box(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                rows[y][x] = colour

    # The printer: paper going in, the body, paper coming out.
    box(4, 1, 11, 6, black)
    box(5, 2, 10, 6, white)
    box(1, 6, 14, 11, dark)
    box(2, 7, 13, 10, grey)
    box(11, 8, 12, 8, black)
    box(4, 11, 11, 13, black)
    box(5, 11, 10, 12, white)
    # The TrueType mark.
    def letter_t(x0, y0, colour):
        box(x0, y0, x0 + 7, y0 + 1, colour)
        box(x0 + 3, y0 + 2, x0 + 4, y0 + 8, colour)

    letter_t(17, 2, grey)
    letter_t(22, 5, black)
    return rows


def chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def avi(frames, w, h, fps=8):
    """An uncompressed 8-bit AVI of the frames (each a list of rows of palette indexes)."""
    palette = [(0, 0, 0), (255, 255, 255), ACCENT, INK, PAPER, GREY, GREEN, (192, 192, 192)]
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + b"\0" * 4 * (256 - len(palette))
    row = (w + 3) & ~3
    images = [b"".join(bytes(line) + b"\0" * (row - w) for line in reversed(f)) for f in frames]
    size = row * h
    avih = struct.pack("<IIIIIIIIII4I", 1000000 // fps, size * fps, 0, 0x10, len(frames), 0, 1, size, w, h, 0, 0, 0, 0)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, fps, 0, len(frames), size, 0xFFFFFFFF, 0, 0, 0, w, h)
    strf = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, size, 0, 0, len(palette), 0) + pal
    hdrl = chunk(b"LIST", b"hdrl" + chunk(b"avih", avih) + chunk(b"LIST", b"strl" + chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi = b"movi"
    index = b""
    for image in images:
        index += b"00db" + struct.pack("<III", 0x10, len(movi), len(image))
        movi += chunk(b"00db", image)
    body = b"AVI " + hdrl + chunk(b"LIST", movi) + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def transfer_frames(w=64, h=32, count=8):
    """A sheet of paper travelling from a folder on the left to one on the right."""
    frames = []
    for n in range(count):
        f = [[7] * w for _ in range(h)]
        for x0 in (2, w - 20):
            for y in range(12, 28):
                for x in range(x0, x0 + 18):
                    f[y][x] = 2 if y > 13 or x < x0 + 8 else 7
            for x in range(x0, x0 + 18):
                f[27][x] = 3
        px = 8 + (w - 30) * n // (count - 1)
        py = 10 - int(8 * math.sin(math.pi * n / (count - 1)))
        for y in range(py, py + 12):
            for x in range(px, px + 10):
                f[y][x] = 3 if y in (py, py + 11) or x in (px, px + 9) else (5 if (y - py) % 3 == 0 and 2 <= x - px <= 7 else 4)
        frames.append(f)
    return frames


# ---- the scripts' tool bars ----

def toolbars(scripts):
    out = []
    for path in scripts:
        text = open(path, encoding="utf-8").read()
        for m in re.finditer(r"(?ms)^\s*TOOLBAR\s+(\d+)\s+(\d+)\s+(\d+)\s*$(.*?)^\s*END\b", text):
            buttons = [int(b) for b in re.findall(r"(?m)^\s*BUTTON\s+(\d+)", m.group(4))]
            out.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), buttons))
    return out


def write(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)



def cursor_file(rows, hot):
    """A cursor file: one 32 x 32 monochrome image (XOR then AND mask); 'X' black, 'o' white."""
    size = 32
    xor = bytearray()
    andm = bytearray()
    for y in reversed(range(size)):
        xbits = abits = 0
        for x in range(size):
            ch = rows[y][x]
            xbits <<= 1
            abits <<= 1
            if ch == ".":
                abits |= 1
            elif ch == "o":
                xbits |= 1
        xor += xbits.to_bytes(4, "big")
        andm += abits.to_bytes(4, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = header + palette + bytes(xor) + bytes(andm)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    return struct.pack("<HHH", 0, 2, 1) + entry + image


def outlined(black):
    """32 x 32 rows: the black pixels with a white edge around them, so they show on any ground."""
    rows = [["."] * 32 for _ in range(32)]
    for x, y in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < 32 and 0 <= y + dy < 32:
                    rows[y + dy][x + dx] = "o"
    for x, y in black:
        if 0 <= x < 32 and 0 <= y < 32:
            rows[y][x] = "X"
    return ["".join(r) for r in rows]


def line_pixels(x0, y0, x1, y1):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    return {(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)) for i in range(n + 1)}


def double_arrow(x0, y0, x1, y1, head=4):
    """A line with an arrowhead at both ends."""
    pts = line_pixels(x0, y0, x1, y1)
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    for (tx, ty, sx) in ((x1, y1, -1), (x0, y0, 1)):
        for side in (-1, 1):
            # The head's sides at 45 degrees back from the tip.
            bx = tx + sx * head * ux - side * head * uy
            by = ty + sx * head * uy + side * head * ux
            pts |= line_pixels(tx, ty, round(bx), round(by))
    return pts


def arrow_pointer():
    """The usual pointer: a filled arrow from the top left."""
    pts = set()
    for y in range(17):
        for x in range(0, y // 2 + 2 if y < 12 else 12 - (y - 11)):
            if x <= y:
                pts.add((x, y))
    pts |= {(x, y) for y in range(11, 20) for x in range(y - 9, y - 6) if x >= 0}
    return pts


def show_cursors():
    arrow = arrow_pointer()
    plus = line_pixels(17, 20, 23, 20) | line_pixels(20, 17, 20, 23)
    cross = line_pixels(0, 9, 14, 9) | line_pixels(7, 2, 7, 16)
    square = {(x, y) for x in range(5, 12) for y in range(5, 12) if x in (5, 11) or y in (5, 11)}
    # A pencil lying from its tip at the bottom left towards the top right.
    pencil = set()
    for x in range(32):
        for y in range(32):
            t = ((x - 6) * 16 - (y - 19) * 16) / (2 * 16 * 16)
            if 0 <= t <= 1:
                px, py = 6 + 16 * t, 19 - 16 * t
                if math.hypot(x - px, y - py) <= 2.2 * min(1.0, t * 4 + 0.1):
                    pencil.add((x, y))
    return {
        18010: (outlined(arrow), (0, 0)),
        18011: (outlined(arrow | double_arrow(16, 22, 28, 22, 3) | double_arrow(22, 16, 22, 28, 3)), (0, 0)),
        18012: (outlined(double_arrow(15, 4, 15, 26)), (15, 15)),
        18013: (outlined(double_arrow(6, 6, 24, 24)), (15, 15)),
        18014: (outlined(double_arrow(4, 15, 26, 15)), (15, 15)),
        18015: (outlined(double_arrow(24, 6, 6, 24)), (15, 15)),
        18016: (outlined(cross), (7, 9)),
        18020: (outlined(pencil), (6, 19)),
        18021: (outlined(line_pixels(0, 8, 16, 8) | line_pixels(8, 0, 8, 16) | square), (8, 8)),
        18022: (outlined(arrow | plus), (0, 0)),
    }

def table_textures():
    """The word processor's border-art tiles and cell textures (bitmaps 14200 to 14211) and the
    placeholder pattern of pictures not there (14212): id -> 16 x 16 rows of RGB. Each tile's
    main colour is the one the import and export filters give its border type."""
    def rgb(colourref):
        return (colourref & 0xFF, (colourref >> 8) & 0xFF, (colourref >> 16) & 0xFF)

    def mix(a, b, f):
        return tuple(int(a[i] * (1 - f) + b[i] * f) for i in range(3))

    # Border types 20 to 31 in order, with their bitmaps and filter colours.
    art = [(14200, 0x595564), (14201, 0x2C486C), (14202, 0xDED6A5), (14209, 0xDEDEDE), (14211, 0xC0C0C0),
           (14210, 0x43E0FC), (14208, 0xE7E7E7), (14207, 0xB1C8F0), (14206, 0x7B94B5), (14205, 0xFEBDBD),
           (14204, 0x214294), (14203, 0xADD6EF)]
    white, black = (255, 255, 255), (0, 0, 0)
    designs = [
        lambda x, y: (x // 4 + y // 4) % 2 == 0,                      # checks
        lambda x, y: (x + y) % 8 < 4,                                 # diagonal stripes
        lambda x, y: (x % 8 - 3.5) ** 2 + (y % 8 - 3.5) ** 2 < 6,     # dots
        lambda x, y: y % 8 == 0 or (x + (4 if y % 16 >= 8 else 0)) % 16 == 0,  # bricks
        lambda x, y: abs((y % 8) - 4 - round(2 * math.sin(x * math.pi / 8))) < 1,  # waves
        lambda x, y: x % 4 == 0 or y % 4 == 0,                        # grid
        lambda x, y: (x - y) % 8 < 2 or (x + y) % 8 < 2,              # lattice
        lambda x, y: abs(x % 8 - 4) + abs(y % 8 - 4) < 3,             # diamonds
        lambda x, y: (x * 7 + y * 13) % 11 < 4,                       # grain
        lambda x, y: y % 4 < 2,                                       # bands
        lambda x, y: (x % 8 < 4) != (y % 8 < 4) and (x + y) % 2 == 0,  # woven
        lambda x, y: ((x - 8) ** 2 + (y - 8) ** 2) % 20 < 8,          # rings
    ]
    pictures = {}
    for (pid, colour), design in zip(art, designs):
        main = rgb(colour)
        light, dark = mix(main, white, 0.55), mix(main, black, 0.35)
        pictures[pid] = [[dark if design(x, y) else light for x in range(16)] for y in range(16)]
    grey = (192, 192, 192)
    pictures[14212] = [[grey if (x // 4 + y // 4) % 2 else white for x in range(16)] for y in range(16)]
    return pictures



def border_buttons():
    """The word processor's border buttons (bitmaps 14258 to 14265): a page-like square whose
    sides each button sets or toggles are drawn black, the others as a dotted grey guide;
    id -> 20 x 20 rows of RGB."""
    face, guide, ink, text = (255, 255, 255), (160, 160, 160), (0, 0, 0), (128, 128, 128)
    sides = {14258: "ltrb", 14259: "", 14260: "t", 14261: "l", 14262: "b", 14263: "r", 14264: "tb", 14265: "lr"}
    pictures = {}
    for pid, on in sides.items():
        rows = [[face] * 20 for _ in range(20)]
        # Grey text lines inside the square, as the preview shows them.
        for y in (7, 10, 13):
            for x in range(6, 14 if y == 13 else 15):
                rows[y][x] = text
        # Guides first, so that drawn sides keep their corners.
        for side in sorted("ltrb", key=lambda side: side in on):
            drawn = side in on
            for i in range(2, 18):
                if not drawn and i % 2:
                    continue
                colour = ink if drawn else guide
                for w in ((0, 1) if drawn else (0,)):
                    if side == "l":
                        rows[i][2 + w] = colour
                    elif side == "r":
                        rows[i][17 - w] = colour
                    elif side == "t":
                        rows[2 + w][i] = colour
                    else:
                        rows[17 - w][i] = colour
        pictures[pid] = rows
    return pictures


# ---- the word processor's ruler glyphs, button strip and bar cursors ----

KEY_BLUE = (0, 0, 255)  # the ruler glyphs' transparent ground before recolouring


def glyph_bmp(rows, colours):
    """A 24-bit BMP of character rows; each character is looked up in colours."""
    return bmp_rows([[colours[ch] for ch in row] for row in rows])


def ruler_glyphs():
    """The ruler's marker glyphs: id -> rows. 'X' ink, 'f' face, 'h' highlight, '.' key blue.
    The second form of each (mixed or inactive) is drawn in the shadow grey."""
    first = ["XXXXXXXXX", "XhhhhhhfX", "XhffffffX", ".XfffffX.", "..XfffX..", "...XfX..."]
    indent = ["...XhX...", "..XhffX..", ".XhffffX.", "XhffffffX", "XhffffffX", "XXXXXXXXX"]

    def tab(vertical, start, end, dot=None):
        rows = []
        for y in range(5):
            row = ["."] * 16
            for x in vertical:
                row[x] = "X"
            if y >= 3:
                for x in range(start, end):
                    row[x] = "X"
            if dot and y == dot[1]:
                row[dot[0]] = row[dot[0] + 1] = "X"
            rows.append("".join(row))
        return rows

    left = tab((8, 9), 8, 14)
    centre = tab((7, 8), 3, 13)
    right = tab((7, 8), 2, 9)
    decimal = tab((7, 8), 3, 13, (11, 0))
    out = {}
    for normal, mixed, rows in ((14237, 14238, first), (14240, 14241, indent), (14242, 14243, left),
                                (14232, 14233, centre), (14246, 14247, right), (14230, 14231, decimal)):
        out[normal] = (rows, {"X": (0, 0, 0), "f": (192, 192, 192), "h": (255, 255, 255), ".": KEY_BLUE})
        out[mixed] = (rows, {"X": (128, 128, 128), "f": (192, 192, 192), "h": (255, 255, 255), ".": KEY_BLUE})
    return out


def palette_bmp(c, palette, background=(192, 192, 192)):
    """A 4-bit BMP of a canvas, each pixel put to the nearest palette entry (16 entries)."""
    def nearest(rgb):
        return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))
    stride = ((c.w * 4 + 31) // 32) * 4
    data = b""
    for y in range(c.h - 1, -1, -1):
        nibbles = []
        for x in range(c.w):
            r, g, b, a = c.rgba(x, y)
            k = a / 255
            rgb = tuple(int(v * k + bg * (1 - k)) for v, bg in zip((r, g, b), background))
            nibbles.append(nearest(rgb))
        if len(nibbles) % 2:
            nibbles.append(0)
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
        data += line + b"\0" * (stride - len(line))
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + b"\0" * 4 * (16 - len(palette))
    header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + 64 + len(data), 0, 0, 54 + 64) + header + pal + data


# The sixteen colours of the button strip; the four greys and black follow the system colours.
BUTTON_PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
                  (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
                  (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def button_strip():
    """The bar framework's own images for buttons the user adds: 16 x 15 cells side by side."""
    faces = [
        lambda c, b: c.fill([star(8, 7.5, 7, 3, 5)], (255, 255, 0)),
        lambda c, b: c.fill([ellipse(8, 7.5, 6.5, 6.5)], (255, 255, 0)),
        lambda c, b: c.fill([[(2, 2), (14, 2), (14, 13), (2, 13)]], (0, 0, 255)),
        lambda c, b: c.fill([[(8, 1), (15, 14), (1, 14)]], (0, 128, 0)),
        lambda c, b: c.fill([[(8, 1), (15, 7.5), (8, 14), (1, 7.5)]], (255, 0, 0)),
        lambda c, b: c.fill([unit(ARROW_R, b)], (0, 128, 128)),
        lambda c, b: c.fill([unit(rot(ARROW_R, 2), b)], (0, 128, 128)),
        lambda c, b: c.fill([ellipse(8, 7.5, 6.5, 6.5)], (255, 0, 0)),
    ]
    strip = Canvas(16 * len(faces), 15)
    for n, face in enumerate(faces):
        one = Canvas(16, 15)
        face(one, (1, 1, 15, 14))
        for y in range(15):
            for x in range(16):
                strip.px[y][n * 16 + x] = one.px[y][x]
    return strip


def bar_cursors():
    arrow = arrow_pointer()
    plus = line_pixels(17, 20, 23, 20) | line_pixels(20, 17, 20, 23)
    cross = line_pixels(16, 16, 23, 23) | line_pixels(23, 16, 16, 23)
    hsplit = double_arrow(4, 15, 26, 15) | line_pixels(14, 6, 14, 24) | line_pixels(16, 6, 16, 24)
    vsplit = double_arrow(15, 4, 15, 26) | line_pixels(6, 14, 24, 14) | line_pixels(6, 16, 24, 16)
    four = double_arrow(4, 15, 26, 15) | double_arrow(15, 4, 15, 26)
    marker = double_arrow(6, 15, 24, 15, 3) | line_pixels(15, 8, 15, 22)
    # The table's cursors: a cell (Ctrl), the column and row boundaries, a row from the margin
    # (an arrow up and right) and a column from the top band (an arrow down), each again with
    # the Ctrl plus that adds to the selection.
    cell = line_pixels(4, 4, 4, 14) | line_pixels(4, 4, 14, 4) | line_pixels(14, 4, 14, 14) | line_pixels(4, 14, 14, 14)
    row_arrow = line_pixels(6, 24, 20, 10) | line_pixels(20, 10, 13, 10) | line_pixels(20, 10, 20, 17)
    column_arrow = line_pixels(15, 4, 15, 24) | line_pixels(15, 24, 10, 19) | line_pixels(15, 24, 20, 19)
    corner_plus = line_pixels(22, 26, 28, 26) | line_pixels(25, 23, 25, 29)
    table = {
        14271: (outlined(cell | line_pixels(9, 6, 9, 12) | line_pixels(6, 9, 12, 9)), (9, 9)),
        14272: (outlined(hsplit), (15, 15)),
        14273: (outlined(vsplit), (15, 15)),
        14274: (outlined(row_arrow), (20, 10)),
        14275: (outlined(row_arrow | corner_plus), (20, 10)),
        14276: (outlined(column_arrow), (15, 24)),
        14277: (outlined(column_arrow | corner_plus), (15, 24)),
    }
    return table | {
        5711: (outlined(arrow | plus), (0, 0)),
        5712: (outlined(arrow | cross), (0, 0)),
        14266: (outlined(marker), (15, 15)),
        30980: (outlined(hsplit), (15, 15)),
        30981: (outlined(vsplit), (15, 15)),
        30983: (outlined(double_arrow(6, 6, 24, 24)), (15, 15)),
        30984: (outlined(double_arrow(24, 6, 6, 24)), (15, 15)),
        30985: (outlined(double_arrow(15, 4, 15, 26)), (15, 15)),
        30986: (outlined(double_arrow(4, 15, 26, 15)), (15, 15)),
        30987: (outlined(four), (15, 15)),
        30988: (outlined(four | line_pixels(13, 13, 17, 17)), (15, 15)),
    }


BAYER8 = [[0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26], [12, 44, 4, 36, 14, 46, 6, 38],
          [60, 28, 52, 20, 62, 30, 54, 22], [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
          [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21]]


def shading_patterns():
    """The percentage shadings' 8 x 8 patterns (bitmaps 14218 to 14228): a 0 bit shows the
    foreground, so that a pattern brush paints the percentage in the DC's text colour."""
    out = {}
    for n, percent in enumerate((5, 10, 20, 25, 30, 40, 50, 60, 70, 80, 90)):
        on = round(64 * percent / 100)
        rows = []
        for y in range(8):
            byte = 0
            for x in range(8):
                byte = (byte << 1) | (0 if BAYER8[y][x] < on else 1)
            rows.append(byte)
        out[14218 + n] = rows
    return out


def splash():
    """The word processor's start-up picture: a page with a pen on a blue ground."""
    c = Canvas(360, 200, (90, 130, 200, 1.0))
    c.fill([[(0, 150), (360, 120), (360, 200), (0, 200)]], (60, 100, 170))
    document(c, (120, 30, 220, 170))
    pen(c, (190, 60, 270, 160))
    return c


def ribbon_icon_ids(here):
    """The icon ids the word processor's ribbon and icon definitions name."""
    ids = set()
    for name in ("2012.xml", "2013.xml"):
        path = os.path.join(here, "qvwrite", name)
        if os.path.exists(path):
            ids |= {int(v) for v in re.findall(r'icon(?:16|32)="(\d+)"', open(path, encoding="utf-8").read())}
    return ids


def ribbon_large_icons(here):
    """The word processor's large images by the small image of the same command: a large button
    shows what its small one shows."""
    pairs = {}
    for name in ("2012.xml", "2013.xml"):
        path = os.path.join(here, "qvwrite", name)
        if os.path.exists(path):
            for tag in re.findall(r"<XTP(?:RibbonControl|Icon)\b[^>]*>", open(path, encoding="utf-8").read()):
                small, big = re.search(r'icon16="(\d+)"', tag), re.search(r'icon32="(\d+)"', tag)
                if small and big:
                    pairs.setdefault(int(big.group(1)), int(small.group(1)))
    return pairs


def command_icon(c, box, icon_id):
    """A plain picture for a command without a drawing of its own: a page or a tile in one of a
    few colours, told apart by the id."""
    colours = [FILL, ACCENT, GREEN, RED, (150, 110, 200), (60, 160, 170)]
    colour = colours[icon_id % len(colours)]
    if icon_id % 3 == 0:
        document(c, box)
        colour_bar(c, box, colour)
    elif icon_id % 3 == 1:
        letter_icon(c, box, colour)
    else:
        c.fill([rounded(*area([(.1, .1), (.9, .9)], box), max(1, (box[2] - box[0]) / 6))], colour)
        c.stroke(unit([(.3, .5), (.7, .5)], box), WHITE, max(1, (box[2] - box[0]) / 10))


# Icons the word processor's main frame binds itself: the application menu's save-as kinds
# (14213, 14269, 14215) and PDF commands (43902, 43904). The application button shows the
# program's own icon 14000 (tools/appicons.py).
FRAME_ICONS = {14213, 14269, 14215, 43902, 43904}


def drawable(icon_id):
    """Whether the icon has a drawing of its own."""
    return any(icon_id in table for table in (SHAPES, TEXT_ART, DASH, ARROWS, WEIGHTS, SHADOWS, LINE_STYLES, COMMANDS)) or \
        (42223 <= icon_id <= 42247 and icon_id % 2 == 1)


def plain_icon(icon_id, w, h):
    c = Canvas(w, h)
    pad = 0.5 if w <= 16 else 1.0
    command_icon(c, (pad, pad, w - pad, h - pad), icon_id)
    return c


def word_processor_art(out, lines):
    here = os.path.dirname(os.path.abspath(__file__))
    large = ribbon_large_icons(here)
    for i in sorted((ribbon_icon_ids(here) | FRAME_ICONS) - set(ICONS)):
        small = large.get(i)
        if small is not None and drawable(small):
            images = [render(small, w, h) for w, h in ((16, 16), (32, 32))]
        else:
            images = [plain_icon(i, w, h) for w, h in ((16, 16), (32, 32))]
        write(os.path.join(out, "%d.ico" % i), ico(images))
        lines.append('ICON %d "%d.ico"' % (i, i))
    write(os.path.join(out, "1235.bmp"), bmp(splash()))
    lines.append('BITMAP 1235 "1235.bmp"')
    for pid, rows in sorted(shading_patterns().items()):
        write(os.path.join(out, "%d.bmp" % pid), mono_bmp(rows))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    for pid, (rows, colours) in sorted(ruler_glyphs().items()):
        write(os.path.join(out, "%d.bmp" % pid), glyph_bmp(rows, colours))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    write(os.path.join(out, "5727.bmp"), palette_bmp(button_strip(), BUTTON_PALETTE))
    lines.append('BITMAP 5727 "5727.bmp"')
    write(os.path.join(out, "10000.bmp"), bmp(pivot_table_picture(), (255, 255, 255)))
    lines.append('BITMAP 10000 "10000.bmp"')
    write(os.path.join(out, "10012.bmp"), bmp_rows(font_type_marks()))
    lines.append('BITMAP 10012 "10012.bmp"')
    for cid, (rows, hot) in sorted(bar_cursors().items()):
        write(os.path.join(out, "%d.cur" % cid), cursor_file(rows, hot))
        lines.append('CURSOR %d "%d.cur"' % (cid, cid))
# ---- the spreadsheet's grid brushes, cursors and icons ----

def grid_brushes():
    """The grid's 8 x 8 line patterns: a set bit shows the background colour, a clear one the
    line's colour."""
    checker = [0xAA, 0x55] * 4
    return {
        10001: [0x1B] * 8,  # columns 3, 4, 6 and 7: two vertical stripes
        10002: [0xFF if y in (3, 4, 6, 7) else 0 for y in range(8)],  # two horizontal stripes
        10003: [0x0F] * 8,  # the right half of each row
        10004: [0 if y < 4 else 0xFF for y in range(8)],  # the bottom four rows
        10005: [0x03] * 8,  # the two rightmost columns
        10006: [0 if y < 6 else 0xFF for y in range(8)],  # the two bottom rows
        10007: checker, 10008: [0] * 8, 10009: checker, 10013: checker, 10014: checker,
    }


def fat_cross(arm, width):
    """The grid's cell pointer: a broad white plus with a black edge, centred at (15, 15)."""
    inside = {(x, y) for x in range(32) for y in range(32)
              if (abs(x - 15) <= width and abs(y - 15) <= arm) or (abs(y - 15) <= width and abs(x - 15) <= arm)}
    rows = [["."] * 32 for _ in range(32)]
    for x, y in inside:
        edge = any((x + dx, y + dy) not in inside for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        rows[y][x] = "X" if edge else "o"
    return ["".join(r) for r in rows]


def merged(*layers):
    """Cursor rows laid over each other; a later layer's pixels win where it is not clear."""
    out = [list(r) for r in layers[0]]
    for layer in layers[1:]:
        for y, row in enumerate(layer):
            for x, ch in enumerate(row):
                if ch != ".":
                    out[y][x] = ch
    return ["".join(r) for r in out]


def sheet_cursors():
    arrow = arrow_pointer()
    plus = line_pixels(17, 20, 23, 20) | line_pixels(20, 17, 20, 23)
    thin = line_pixels(9, 15, 21, 15) | line_pixels(15, 9, 15, 21) | line_pixels(9, 16, 21, 16) | line_pixels(16, 9, 16, 21)
    small_plus = line_pixels(22, 25, 28, 25) | line_pixels(25, 22, 25, 28)
    series = line_pixels(22, 29, 28, 29)
    four = double_arrow(16, 22, 28, 22, 3) | double_arrow(22, 16, 22, 28, 3)
    column = double_arrow(4, 15, 26, 15) | line_pixels(14, 6, 14, 24) | line_pixels(16, 6, 16, 24)
    row = double_arrow(15, 4, 15, 26) | line_pixels(6, 14, 24, 14) | line_pixels(6, 16, 24, 16)
    both = double_arrow(4, 15, 26, 15) | double_arrow(15, 4, 15, 26) | line_pixels(13, 6, 13, 24) | line_pixels(6, 13, 24, 13)
    brush = {(x, y) for x in range(21, 29) for y in range(21, 25)} | line_pixels(25, 25, 25, 30)
    glass = {(x, y) for x in range(32) for y in range(32) if 4.5 <= math.hypot(x - 11, y - 11) <= 6.5}
    glass |= {(x + d, y) for x, y in line_pixels(16, 16, 25, 25) for d in (0, 1)}
    return {
        10003: (outlined(both), (15, 15)),  # a column and a row page break at once
        10023: (outlined(arrow | four), (0, 0)),  # moving the selection by its edge
        10024: (outlined(thin | small_plus | series), (15, 15)),  # filling a series with Ctrl
        10025: (outlined(thin | small_plus), (15, 15)),  # copying by the fill handle with Ctrl
        10026: (outlined(thin), (15, 15)),  # the fill handle
        10027: (merged(fat_cross(7, 2), outlined(brush)), (15, 15)),  # the format painter
        10028: (outlined(column), (15, 15)),
        10029: (outlined(row), (15, 15)),
        10030: (fat_cross(9, 2), (15, 15)),
        10031: (fat_cross(6, 1), (15, 15)),  # the cross at small zoom
        30978: (outlined(glass), (11, 11)),  # the magnifying glass
    }


def sheet_grid(c, box, header=FILL):
    """A small sheet: a header row and column over white cells with grey lines."""
    p = unit([(.08, .1), (.92, .1), (.92, .9), (.08, .9)], box)
    c.fill([p], WHITE)
    c.fill([unit([(.08, .1), (.92, .1), (.92, .28), (.08, .28)], box)], header)
    w = max(1, (box[2] - box[0]) / 24)
    for v in (.28, .48, .69):
        c.stroke(unit([(.08, v), (.92, v)], box), GREY, w)
    for u in (.36, .64):
        c.stroke(unit([(u, .1), (u, .9)], box), GREY, w)
    c.stroke(p, INK, max(1, (box[2] - box[0]) / 20), closed=True)


def full_screen(c, box):
    p = unit([(.1, .2), (.9, .2), (.9, .8), (.1, .8)], box)
    c.fill([p], WHITE)
    c.stroke(p, INK, max(1, (box[2] - box[0]) / 16), closed=True)
    w = max(1, (box[2] - box[0]) / 14)
    for (u, v, du, dv) in ((.18, .28, 1, 1), (.82, .28, -1, 1), (.18, .72, 1, -1), (.82, .72, -1, -1)):
        c.stroke(unit([(u, v), (u + du * .22, v + dv * .16)], box), FILL, w)
        c.fill([unit([(u, v), (u + du * .14, v), (u, v + dv * .12)], box)], FILL)


def function_sign(c, box):
    """The insert-function picture: a slanted f beside a small x."""
    w = max(1, (box[2] - box[0]) / 9)
    c.stroke(unit([(.58, .12), (.48, .1), (.4, .2), (.28, .9)], box), INK, w)
    c.stroke(unit([(.2, .42), (.55, .42)], box), INK, w)
    c.stroke(unit([(.6, .55), (.88, .9)], box), RED, w * .8)
    c.stroke(unit([(.88, .55), (.6, .9)], box), RED, w * .8)


# The frame's full-screen, insert-function and border commands (the program's own icons, its
# frame's and its workbook windows', are drawn by tools/appicons.py).
COMMANDS[37038] = full_screen
COMMANDS[37046] = function_sign
COMMANDS[42121] = lambda c, b: (border_sides(c, b, "lrtb"), c.stroke(unit([(.5, .1), (.5, .9)], b), GREY, 1), c.stroke(unit([(.1, .5), (.9, .5)], b), GREY, 1))


SHEET_ICONS = (37038, 37046, 42121)


def spreadsheet_art(out, lines):
    for i in SHEET_ICONS:
        write(os.path.join(out, "%d.ico" % i), ico([render(i, w, h) for w, h in sizes(i)]))
        lines.append('ICON %d "%d.ico"' % (i, i))
    for pid, rows in sorted(grid_brushes().items()):
        write(os.path.join(out, "%d.bmp" % pid), mono_bmp(rows))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    # The ribbon's application button and the big New command, as 32-pixel bitmaps.
    for pid, paint in ((41253, lambda c, b: sheet_grid(c, b, GREEN)), (42063, lambda c, b: document(c, b))):
        c = Canvas(32, 32)
        paint(c, (1.0, 1.0, 31.0, 31.0))
        write(os.path.join(out, "%d.bmp" % pid), bmp(c))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    for cid, (rows, hot) in sorted(sheet_cursors().items()):
        write(os.path.join(out, "%d.cur" % cid), cursor_file(rows, hot))
        lines.append('CURSOR %d "%d.cur"' % (cid, cid))


# ---- the presentation program's pictures ----

def indexed_bmp(rows, palette):
    """A 4-bit BMP whose colour table holds exactly the palette's entries (rows of indexes), so
    that a caller can swap the entries for other colours."""
    w, h = len(rows[0]), len(rows)
    stride = ((w * 4 + 31) // 32) * 4
    data = b""
    for row in reversed(rows):
        cells = list(row) + ([0] if w % 2 else [])
        line = bytes((cells[i] << 4) | cells[i + 1] for i in range(0, len(cells), 2))
        data += line + b"\0" * (stride - len(line))
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(data), 2835, 2835, len(palette), 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pal) + len(data), 0, 0, 54 + len(pal)) + header + pal + data


def scheme_preview(w, h):
    """A slide drawn in the eight colours of a colour scheme, by their indexes: background 0,
    text and lines 1, shadows 2, title text 3, fills 4 and the three accents 5 to 7."""
    rows = [[0] * w for _ in range(h)]

    def box(x0, y0, x1, y1, v):
        for y in range(max(0, int(y0 * h)), min(h, int(y1 * h))):
            for x in range(max(0, int(x0 * w)), min(w, int(x1 * w))):
                rows[y][x] = v
    box(.1, .08, .75, .2, 3)  # the title
    for n in range(3):  # three text lines with their bullets
        y = .3 + n * .12
        box(.1, y, .13, y + .05, 1)
        box(.16, y, .5 - n * .06, y + .05, 1)
    box(.16, .72, .46, .92, 2)  # a filled shape over its shadow
    box(.13, .68, .43, .88, 4)
    for n, v in enumerate((5, 6, 7)):  # the accents as a bar chart
        top = .5 - n * .12
        box(.58 + n * .12, top, .66 + n * .12, .92, v)
    box(.56, .92, .95, .94, 1)
    return rows


# A white, black-text scheme with a blue fill and three accents, as the bitmaps show before any
# scheme is put into them.
SCHEME_DEFAULT = [(255, 255, 255), (0, 0, 0), (128, 128, 128), (0, 0, 0), (0, 204, 153), (51, 51, 204),
                  (0, 102, 204), (175, 175, 175)]


def html_preview(w, h):
    """A web page in the five colours of the HTML export, by their indexes: background 0, text 1,
    and the three link colours 2 to 4; entries 5 to 7 stay white, grey and black."""
    rows = [[0] * w for _ in range(h)]
    for n in range(6):
        y = int(h * (.12 + n * .13))
        colour = (1, 1, 2, 1, 3, 4)[n]
        length = (.8, .6, .4, .7, .45, .5)[n]
        for yy in range(y, min(h, y + max(2, h // 24))):
            for x in range(int(w * .1), int(w * (.1 + length))):
                rows[yy][x] = colour
    return rows


HTML_DEFAULT = [(255, 255, 255), (0, 0, 0), (0, 0, 255), (128, 0, 128), (255, 0, 0), (255, 255, 255),
                (128, 128, 128), (0, 0, 0)]


def photo(kind):
    """The transition preview's two sample pictures, 100 x 75: hills under a sun, a boat at sea."""
    c = Canvas(100, 75, (150, 200, 240, 1.0))
    if kind == 0:
        c.fill([ellipse(75, 18, 9, 9, 24)], (250, 210, 60))
        c.fill([[(0, 75), (0, 48)] + [(x, 48 - 14 * math.sin(x / 100 * math.pi)) for x in range(0, 101, 5)] + [(100, 75)]], (80, 160, 70))
        c.fill([[(0, 75), (0, 60)] + [(x, 58 - 8 * math.sin(x / 60 * math.pi + 1)) for x in range(0, 101, 5)] + [(100, 75)]], (50, 120, 50))
    else:
        c.fill([[(0, 45), (100, 45), (100, 75), (0, 75)]], (40, 90, 160))
        c.fill([[(30, 42), (70, 42), (62, 50), (38, 50)]], (120, 70, 40))
        c.fill([[(50, 12), (50, 40), (68, 40)]], WHITE)
        c.stroke([(50, 10), (50, 42)], INK, 1.5)
        for y in (56, 64, 70):
            c.stroke([(10, y), (30, y)], (200, 220, 240), 1)
            c.stroke([(60, y + 3), (85, y + 3)], (200, 220, 240), 1)
    return c


def outline_item(selected):
    """The outline's tree images: a slide, and the slide under the selection colour."""
    c = Canvas(16, 16)
    if selected:
        c.fill([[(0, 1), (16, 1), (16, 15), (0, 15)]], (60, 110, 200))
    slide_face(c, (1.0, 1.0, 15.0, 15.0))
    c.fill([[(4, 5), (12, 5), (12, 7), (4, 7)]], ACCENT)
    return c


def orientation_page(landscape):
    """Page setup's orientation pictures: a page with a letter, lying or standing."""
    c = Canvas(32, 32)
    box = (2.0, 7.0, 30.0, 25.0) if landscape else (7.0, 2.0, 25.0, 30.0)
    p = [(box[0], box[1]), (box[2], box[1]), (box[2], box[3]), (box[0], box[3])]
    c.fill([p], WHITE)
    c.stroke(p, INK, 1, closed=True)
    cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    letter(c, (cx - 7, cy - 6, cx + 7, cy + 10))
    return c


def show_cursors_more():
    # The rotation handle: a three-quarter circle with an arrowhead; an adjust handle: the pointer
    # with a small diamond.
    ring = {(x, y) for x in range(32) for y in range(32)
            if 6.5 <= math.hypot(x - 15, y - 15) <= 8 and not (x > 15 and y < 15)}
    ring |= line_pixels(15, 7, 19, 3) | line_pixels(15, 7, 19, 11)
    diamond = {(x, y) for x in range(32) for y in range(32) if abs(x - 22) + abs(y - 22) in (4, 5)}
    return {18018: (outlined(ring), (15, 15)), 18019: (outlined(arrow_pointer() | diamond), (0, 0))}



# The slide layouts' thumbnails of the layout grids (59 x 52): what each layout's placeholders
# hold and where, in the areas below the title ("F" the whole area, "L"/"R" its halves side by
# side, "T"/"B" above and below, "TL" ... "BR" its quarters).
LAYOUT_THUMBNAILS = {
    17270: ("title slide", []), 17271: ("title", [("text", "F")]), 17280: ("title", []),
    17272: ("title", [("text", "L"), ("text", "R")]), 17281: (None, []), 17284: (None, [("object", "ALL")]),
    17285: ("title", [("object", "F")]), 17287: ("title", [("object", "L"), ("object", "R")]),
    17357: ("title", [("object", "L"), ("object", "TR"), ("object", "BR")]),
    17358: ("title", [("object", "TL"), ("object", "BL"), ("object", "R")]),
    17293: ("title", [("object", "TL"), ("object", "TR"), ("object", "BL"), ("object", "BR")]),
    17282: ("title", [("text", "L"), ("object", "R")]), 17283: ("title", [("object", "L"), ("text", "R")]),
    17290: ("title", [("text", "L"), ("object", "TR"), ("object", "BR")]),
    17291: ("title", [("object", "TL"), ("object", "BL"), ("text", "R")]),
    17289: ("title", [("text", "T"), ("object", "B")]), 17288: ("title", [("object", "T"), ("text", "B")]),
    17292: ("title", [("object", "TL"), ("object", "TR"), ("text", "B")]),
    17274: ("title", [("text", "L"), ("chart", "R")]), 17277: ("title", [("chart", "F")]),
}


def layout_thumbnail(title, parts, w=59, h=52):
    c = Canvas(w, h, WHITE + (1.0,))
    c.stroke([(0.5, 0.5), (w - 0.5, 0.5), (w - 0.5, h - 0.5), (0.5, h - 0.5)], GREY, 1, closed=True)
    if title == "title slide":
        c.fill([[(8, 16), (w - 8, 16), (w - 8, 24), (8, 24)]], INK)
        for y in (31, 36):
            c.stroke([(14, y), (w - 14, y)], GREY, 1.5)
    elif title:
        c.fill([[(6, 4), (w - 6, 4), (w - 6, 10), (6, 10)]], INK)
    x0, y0, x1, y1 = 5, 14, w - 5, h - 5
    xm, ym = (x0 + x1) / 2, (y0 + y1) / 2
    areas = {"F": (x0, y0, x1, y1), "ALL": (5, 5, w - 5, h - 5), "L": (x0, y0, xm - 1, y1), "R": (xm + 1, y0, x1, y1),
             "T": (x0, y0, x1, ym - 1), "B": (x0, ym + 1, x1, y1), "TL": (x0, y0, xm - 1, ym - 1),
             "TR": (xm + 1, y0, x1, ym - 1), "BL": (x0, ym + 1, xm - 1, y1), "BR": (xm + 1, ym + 1, x1, y1)}
    for kind, where in parts:
        l, t, r, b = areas[where]
        if kind == "text":
            y = t + 2
            while y <= b - 1:
                c.fill([[(l + 1, y), (l + 2.5, y), (l + 2.5, y + 1.5), (l + 1, y + 1.5)]], INK)
                c.stroke([(l + 4, y + 0.75), (r - 1, y + 0.75)], GREY, 1)
                y += 4
        elif kind == "object":
            c.stroke([(l + 0.5, t + 0.5), (r - 0.5, t + 0.5), (r - 0.5, b - 0.5), (l + 0.5, b - 0.5)], FILL, 1, closed=True)
            cx, cy, s = (l + r) / 2, (t + b) / 2, min(r - l, b - t) / 4
            c.fill([[(cx - s, cy + s * 0.8), (cx, cy - s), (cx + s, cy + s * 0.8)]], FILL)
        else:
            n, bw = 3, (r - l - 4) / 3
            for i, v in enumerate((0.45, 0.8, 0.6)):
                bl = l + 2 + i * bw
                c.fill([[(bl + 1, b - 1), (bl + bw - 1, b - 1), (bl + bw - 1, b - 1 - v * (b - t - 3)), (bl + 1, b - 1 - v * (b - t - 3))]],
                       (FILL, ACCENT, GREEN)[i % n])
    return c


def presentation_art(out, lines):
    for pid, (title, parts) in sorted(LAYOUT_THUMBNAILS.items()):
        write(os.path.join(out, "%d.bmp" % pid), bmp(layout_thumbnail(title, parts), (255, 255, 255)))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    pictures = {17004: indexed_bmp(scheme_preview(160, 120), SCHEME_DEFAULT),
                17005: indexed_bmp(scheme_preview(60, 44), SCHEME_DEFAULT),
                17014: indexed_bmp(html_preview(160, 120), HTML_DEFAULT),
                17006: bmp(outline_item(False), (255, 255, 255)), 17007: bmp(outline_item(True), (255, 255, 255)),
                18041: bmp(photo(0)), 18042: bmp(photo(1)),
                42124: bmp(orientation_page(True)), 42125: bmp(orientation_page(False))}
    for pid, data in sorted(pictures.items()):
        write(os.path.join(out, "%d.bmp" % pid), data)
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    for cid, (rows, hot) in sorted(show_cursors_more().items()):
        write(os.path.join(out, "%d.cur" % cid), cursor_file(rows, hot))
        lines.append('CURSOR %d "%d.cur"' % (cid, cid))


def main(argv):
    if len(argv) < 1:
        print("usage: art.py OUTDIR SCRIPT...", file=sys.stderr)
        return 1
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    lines = ["# Generated by art.py; do not edit."]
    for i in ICONS:
        write(os.path.join(out, "%d.ico" % i), ico([render(i, w, h) for w, h in sizes(i)]))
        lines.append('ICON %d "%d.ico"' % (i, i))
    for bar, w, h, buttons in toolbars(argv[1:]):
        strip = Canvas(w * max(1, len(buttons)), h)
        for n, cmd in enumerate(buttons):
            one = render(cmd, w, h) if drawable(cmd) else plain_icon(cmd, w, h)
            for y in range(h):
                for x in range(w):
                    strip.px[y][n * w + x] = one.px[y][x]
        write(os.path.join(out, "%d.bmp" % bar), bmp(strip))
        lines.append('BITMAP %d "%d.bmp"' % (bar, bar))
    # Bitmaps of the framework's dialogs: file-transfer tree images (16 x 15), the places bar
    # (32 pixels a place, magenta mask), the Open and Save buttons and the properties button.
    pictures = {
        23173: (16, 15, [57641], (255, 255, 255)), 23174: (16, 15, [57601], (255, 255, 255)), 23175: (16, 15, [57600], (255, 255, 255)),
        23179: (16, 16, [57601], (255, 0, 255)), 23180: (16, 16, [57603], (255, 0, 255)), 23182: (16, 16, [1418], (192, 192, 192)),
        23181: (32, 32, [57600, 57601, 57603, 42380, 1364], (255, 0, 255)),
        # The macro object browser's images: members (property, method, event, constant),
        # classes (enumeration, class) and the macro tree.
        1424: (16, 16, [45008, 1418, 1364, 42010], (255, 0, 255)), 1426: (16, 16, [42264, 42047], (255, 0, 255)),
        1428: (16, 16, [57601, 57600, 23162], (255, 255, 255)),
    }
    # The dialogs' dash images.
    for dash in DASH:
        pictures[dash] = (124, 16, [dash], (255, 255, 255))
    # On the borders page's transparent colour.
    for style in LINE_STYLES:
        pictures[style] = (96, 12, [style], (202, 217, 237))
    for pid, (w, h, cmds, back) in sorted(pictures.items()):
        strip = Canvas(w * len(cmds), h)
        for n, cmd in enumerate(cmds):
            one = render(cmd, w, h)
            for y in range(h):
                for x in range(w):
                    strip.px[y][n * w + x] = one.px[y][x]
        write(os.path.join(out, "%d.bmp" % pid), bmp(strip, back))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    # The dialogs' two-colour fill patterns.
    here = os.path.dirname(os.path.abspath(__file__))
    for n, rows in enumerate(fill_patterns(os.path.join(here, "fill-patterns.txt"))):
        write(os.path.join(out, "%d.bmp" % (16301 + n)), mono_bmp(rows))
        lines.append('BITMAP %d "%d.bmp"' % (16301 + n, 16301 + n))
    # The chart dialogs' sub-type pictures.
    for pid, rows in sorted(chart_pictures().items()):
        write(os.path.join(out, "%d.bmp" % pid), bmp_rows(rows))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    # The word processor's border-art tiles, cell textures and picture placeholder.
    for pid, rows in sorted(table_textures().items()):
        write(os.path.join(out, "%d.bmp" % pid), bmp_rows(rows))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    # The word processor's border buttons of the borders page.
    for pid, rows in sorted(border_buttons().items()):
        write(os.path.join(out, "%d.bmp" % pid), bmp_rows(rows))
        lines.append('BITMAP %d "%d.bmp"' % (pid, pid))
    write(os.path.join(out, "23184.avi"), avi(transfer_frames(), 64, 32))
    lines.append('DATA AVI 23184 "23184.avi"')
    # The presentation views' and the slide show's cursors.
    for cid, (rows, hot) in sorted(show_cursors().items()):
        write(os.path.join(out, "%d.cur" % cid), cursor_file(rows, hot))
        lines.append('CURSOR %d "%d.cur"' % (cid, cid))
    word_processor_art(out, lines)
    spreadsheet_art(out, lines)
    presentation_art(out, lines)
    # Always written, so that the build sees the pictures as made.
    with open(os.path.join(out, "art.qvrc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
