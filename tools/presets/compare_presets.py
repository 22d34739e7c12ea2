#!/usr/bin/python3
"""Compares the ink of our preset drawings with LibreOffice's pages of the same deck.

Usage: compare_presets.py --cases cases.tsv --lo DIR --ours DIR --known FILE --report DIR

Both sides are page-NNNN.png of the same size. A pixel is ink when it is darker than mid-grey
or, for the shades LibreOffice lightens, visibly not white. A non-square case is compared with
LibreOffice's page of the same frame when its line in cases.tsv ends in "own" (shapes drawn in
their own box), otherwise with LibreOffice's square case of the same preset, adjust set and transform stretched to its frame
(our definitions are evaluated in a square and stretched). A case differs when more than 2 %
of the ink lies over a pixel away from the other side's ink, or when any pixel lies more than
2 px from it (with --loose, for text: more than a quarter of the ink over 4 px away, or any
pixel over 8 px away). FILE lists the known differences: preset, size or *, adjust set or *, transform
or *, reason (tab-separated; # starts a comment). Writes a side-by-side PNG (ours, LibreOffice,
the differences in red and blue) of each differing case and report.md with the reasons.
Prints one line per unlisted difference ("unlisted") and per listed case that no longer
differs ("stale"); exits 0 when there is neither, 1 otherwise, 2 when python3-pil is missing.
"""

import argparse
import os
import sys

try:
    from PIL import Image, ImageChops, ImageFilter
except ImportError:
    print("python3-pil is missing")
    sys.exit(2)

SHARE = 0.02
NEAR, FAR = 3, 5  # dilation sizes: within 1 px, within 2 px
# --loose (text): a quarter of the ink may lie over 4 px from the other side's, none over 8 px.
LOOSE = (0.25, 9, 17)


def read_cases(path):
    out = []
    for line in open(path, encoding="utf-8"):
        f = line.rstrip("\n").split("\t")
        if len(f) < 9:
            continue
        out.append(dict(number=int(f[0]), preset=f[1], size=f[2], adjust=f[3], transform=f[4],
                        frame=tuple(int(v) for v in f[5:9]), own=len(f) > 10 and f[10] == "own"))
    return out


def read_known(path):
    known = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        f = line.split("\t")
        if len(f) < 5:
            raise SystemExit(f"bad line in {path}: {line!r}")
        known.append((f[0], f[1], f[2], f[3], f[4]))
    return known


def reason_for(known, case):
    for preset, size, adjust, transform, reason in known:
        if (preset == case["preset"] and size in ("*", case["size"]) and adjust in ("*", case["adjust"])
                and transform in ("*", case["transform"])):
            return reason, (preset, size, adjust, transform)
    return None, None


INK_TABLE = [255 if v < 200 else 0 for v in range(256)]


def ink(img):
    """Ink mask (255 ink): dark pixels, and light shades that are clearly not white."""
    return img.convert("L").point(INK_TABLE)


def stretched(lo_square, square_frame, frame):
    """LibreOffice's square page mapped so that its frame covers the case's frame."""
    sx0, sy0, sw, sh = square_frame
    x0, y0, w, h = frame
    ax, ay = sw / w, sh / h
    # Output pixel (x, y) samples the square page at (ax * (x - x0) + sx0, ay * (y - y0) + sy0).
    return lo_square.transform(lo_square.size, Image.AFFINE, (ax, 0, sx0 - ax * x0, 0, ay, sy0 - ay * y0),
                               resample=Image.BILINEAR, fillcolor=255)


def count(mask):
    return mask.histogram()[255]


def compare(ours, theirs):
    # Only the box around both inks (and its margin for the dilations) can differ.
    box = ImageChops.lighter(ours, theirs).getbbox()
    if not box:
        return 0.0, 0, ours, theirs
    w, h = ours.size
    box = (max(box[0] - FAR, 0), max(box[1] - FAR, 0), min(box[2] + FAR, w), min(box[3] + FAR, h))
    share, stray, only_o, only_t = compare_box(ours.crop(box), theirs.crop(box))
    full_o, full_t = Image.new("L", ours.size, 0), Image.new("L", ours.size, 0)
    full_o.paste(only_o, box[:2])
    full_t.paste(only_t, box[:2])
    return share, stray, full_o, full_t


def compare_box(ours, theirs):
    near_t = theirs.filter(ImageFilter.MaxFilter(NEAR))
    near_o = ours.filter(ImageFilter.MaxFilter(NEAR))
    far_t = theirs.filter(ImageFilter.MaxFilter(FAR))
    far_o = ours.filter(ImageFilter.MaxFilter(FAR))
    only_o = ImageChops.subtract(ours, near_t)
    only_t = ImageChops.subtract(theirs, near_o)
    stray = count(ImageChops.subtract(ours, far_t)) + count(ImageChops.subtract(theirs, far_o))
    total = max(count(ours), count(theirs), 1)
    share = (count(only_o) + count(only_t)) / total
    return share, stray, only_o, only_t


def picture(path, ours, theirs, only_o, only_t):
    w, h = ours.size
    diff = Image.new("RGB", (w, h), "white")
    diff.paste((200, 200, 200), mask=ImageChops.multiply(ours, theirs))
    diff.paste((220, 0, 0), mask=only_o)
    diff.paste((0, 0, 220), mask=only_t)
    sheet = Image.new("RGB", (3 * w + 8, h), (128, 128, 128))
    sheet.paste(ours.convert("RGB"), (0, 0))
    sheet.paste(theirs.convert("RGB"), (w + 4, 0))
    sheet.paste(diff, (2 * w + 8, 0))
    sheet.save(path)


def main():
    ap = argparse.ArgumentParser()
    for a in ("--cases", "--lo", "--ours", "--known", "--report"):
        ap.add_argument(a, required=True)
    ap.add_argument("--loose", action="store_true")
    args = ap.parse_args()
    global SHARE, NEAR, FAR
    if args.loose:
        SHARE, NEAR, FAR = LOOSE
    cases = read_cases(args.cases)
    known = read_known(args.known)
    square = {(c["preset"], c["adjust"], c["transform"]): c for c in cases if c["size"] == "square"}
    os.makedirs(args.report, exist_ok=True)
    for f in os.listdir(args.report):
        if f.endswith(".png"):
            os.remove(os.path.join(args.report, f))
    lines, failures = [], 0
    differing = 0
    def lo_mask(c, transform):
        sq = c if c["own"] and transform == c["transform"] else square.get((c["preset"], c["adjust"], transform), c)
        img = Image.open(os.path.join(args.lo, f"page-{sq['number']:04d}.png")).convert("L")
        if sq["frame"] != c["frame"]:
            img = stretched(img, sq["frame"], c["frame"])
        return ink(img)

    compared = [c for c in cases if c["transform"] != "custom"]
    for c in compared:
        name = f"page-{c['number']:04d}.png"
        ours_m = ink(Image.open(os.path.join(args.ours, name)))
        lo_m = lo_mask(c, c["transform"])
        share, stray, only_o, only_t = compare(ours_m, lo_m)
        differs = share > SHARE or stray > 0
        reason, key = reason_for(known, c)
        label = f"{c['preset']} {c['size']} {c['adjust']} {c['transform']}"
        if differs:
            differing += 1
            picture(os.path.join(args.report, name), ours_m.point(lambda v: 255 - v), lo_m.point(lambda v: 255 - v),
                    only_o, only_t)
            # LibreOffice drawing the file's own definition tells its preset apart from ours.
            if (c["preset"], c["adjust"], "custom") in square:
                file_share, file_stray, _, _ = compare(ours_m, lo_mask(c, "custom"))
                as_file = file_share <= SHARE and file_stray == 0
                hint = "as LibreOffice draws the file's definition" if as_file else "apart from the file's definition too"
            else:
                file_share, file_stray, hint = 0.0, 0, "no custom-geometry twin"
            lines.append(f"| {c['number']} | {label} | {share:.1%} | {stray} | {hint} ({file_share:.1%}, {file_stray}) | "
                         f"{reason or 'UNLISTED'} | {name} |")
            if not reason:
                failures += 1
                print(f"unlisted {label}: {share:.1%} of the ink apart, {stray} px beyond 2 px; {hint} "
                      f"({file_share:.1%}, {file_stray}) ({name})")
    for k in known:
        key = k[:4]
        matching = [c for c in compared if reason_for([k], c)[0]]
        if not matching:
            failures += 1
            print(f"stale {' '.join(key)}: no such case")
            continue
        still = False
        for c in matching:
            if os.path.exists(os.path.join(args.report, f"page-{c['number']:04d}.png")):
                still = True
                break
        if not still:
            failures += 1
            print(f"stale {' '.join(key)}: no longer differs ({k[4]})")
    with open(os.path.join(args.report, "report.md"), "w", encoding="utf-8") as f:
        f.write("# Presets against LibreOffice\n\n")
        f.write(f"{len(compared)} cases, {differing} over the limit ({SHARE:.0%} of the ink, or a pixel beyond 2 px).\n")
        f.write("Pictures: ours, LibreOffice, differences (red ours only, blue LibreOffice only).\n\n")
        f.write("| slide | case | ink apart | px beyond 2 px | against the file's definition | reason | picture |\n"
                "|---|---|---|---|---|---|---|\n")
        f.write("\n".join(lines) + "\n")
    print(f"{len(compared)} cases, {differing} differ, {failures} unlisted or stale")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
