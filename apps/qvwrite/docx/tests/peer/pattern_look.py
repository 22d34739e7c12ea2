#!/usr/bin/python3
# How a pattern fill prints: renders the first page of a PDF (argv[1]) at 600 dpi and, for each box
# "x,y,w,h,rrggbb,rrggbb" in points from the page's top left with the pattern's foreground and
# background (argv[2:]), prints one line: the percentage of the box's pixels nearer the foreground, then the percentage of
# neighbouring pixel pairs alike down the box and across it (vertical stripes are alike down and
# differ across). The middle third of each box is looked at.
import os
import subprocess
import sys
import tempfile

from PIL import Image

scale = 600 / 72
boxes = [box.split(",") for box in sys.argv[2:]]
# Only the part of the page the boxes cover is rendered (a whole page at 600 dpi is 33 million
# pixels), uncompressed: the same pixels, a fraction of the time.
left_edge = int(min(float(b[0]) for b in boxes) * scale)
top_edge = int(min(float(b[1]) for b in boxes) * scale)
width = int(max((float(b[0]) + float(b[2])) for b in boxes) * scale) + 1 - left_edge
height = int(max((float(b[1]) + float(b[3])) for b in boxes) * scale) + 1 - top_edge
with tempfile.TemporaryDirectory() as work:
    base = os.path.join(work, "page")
    subprocess.run(["/usr/bin/pdftoppm", "-r", "600", "-singlefile", "-f", "1", "-l", "1",
                    "-x", str(left_edge), "-y", str(top_edge), "-W", str(width), "-H", str(height),
                    sys.argv[1], base], check=True)
    page = Image.open(base + ".ppm").convert("RGB")
    for x, y, w, h, colour, back in boxes:
        x, y, w, h = (float(v) * scale for v in (x, y, w, h))
        x, y = x - left_edge, y - top_edge
        c = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
        b = tuple(int(back[i:i + 2], 16) for i in (0, 2, 4))

        def near(p):
            return sum((p[k] - c[k]) ** 2 for k in range(3)) < sum((p[k] - b[k]) ** 2 for k in range(3))
        left, top = int(x + w / 3), int(y + h / 3)
        right, bottom = int(x + w * 2 / 3), int(y + h * 2 / 3)
        ink = [[near(page.getpixel((i, j))) for i in range(left, right)]
               for j in range(top, bottom)]
        total = sum(len(r) for r in ink)
        fg = sum(sum(r) for r in ink)
        down = sum(ink[j][i] == ink[j + 1][i] for j in range(len(ink) - 1) for i in range(len(ink[0])))
        across = sum(ink[j][i] == ink[j][i + 1] for j in range(len(ink)) for i in range(len(ink[0]) - 1))
        pairs_down = (len(ink) - 1) * len(ink[0])
        pairs_across = len(ink) * (len(ink[0]) - 1)
        print(round(100 * fg / total), round(100 * down / pairs_down), round(100 * across / pairs_across))
