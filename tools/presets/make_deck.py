#!/usr/bin/python3
"""Writes a .pptx deck with one slide per preset case and has LibreOffice render it once.

Usage: make_deck.py --shapes SHAPES.xml --out DIR [--render] [--flips] [--autoshapes LIST]

A case is a preset, a frame size (square, 2:1, 1:3) and an adjust set (the preset's defaults,
or every adjust value at 60000); each square case comes once more as custom geometry holding
the definition itself (transform "custom"), which tells LibreOffice's own preset definitions
apart from its drawing of the file's. With --flips the deck also turns and mirrors each square case
(flipH, flipV, rot 30 degrees). Writes into DIR:
  deck.pptx   the slides: black fill, 2 pt black outline, the frame centred on a square slide;
  cases.tsv   one line per slide: number, preset, size, adjust set, transform, the frame's
              left, top, width and height in pixels at 72 dpi, and the adjust values set;
With --autoshapes, the slides are the LIST's cases instead (tab-separated: number, "type:preset",
size, adjust set, transform, frame left, top, width and height, and the preset's guides as
"name=value;…", or "*=N" for every adjust guide of the preset at N, then "own" when the case is
compared with its own page rather than the square one stretched), and cases.tsv repeats them.
With --warps, the slides are text boxes saying "SAMPLE TEXT" in black bold Arial bent by each of
the LIST's text warps (tab-separated: number, warp, frame left, top, width and height), each
compared with its own page.
With --render, LibreOffice converts the deck to PDF and pdftoppm writes lo/page-NNNN.png at
72 dpi; a stamp keeps the pages while the deck stays the same. Prints the seconds LibreOffice
took ("soffice-seconds N", 0 when the pages were kept). Exits 2 when a peer is missing.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
import xml.dom.minidom
import zipfile

DML = "http://schemas.openxmlformats.org/drawingml/2006/main"
EMU_PER_PX = 12700  # one point, one pixel at 72 dpi
SLIDE_PX = 216
SIZES = {"square": (108, 108), "wide": (144, 72), "tall": (48, 144)}
ADJUST_AT = 60000
FLIPS = {"flipH": 'flipH="1"', "flipV": 'flipV="1"', "rot30": 'rot="1800000"'}

NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL_BASE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT_BASE = "application/vnd.openxmlformats-officedocument.presentationml."

THEME = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<a:theme xmlns:a="{DML}" name="Plain"><a:themeElements>
<a:clrScheme name="Plain"><a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>
<a:dk2><a:srgbClr val="000000"/></a:dk2><a:lt2><a:srgbClr val="FFFFFF"/></a:lt2>
<a:accent1><a:srgbClr val="000000"/></a:accent1><a:accent2><a:srgbClr val="000000"/></a:accent2>
<a:accent3><a:srgbClr val="000000"/></a:accent3><a:accent4><a:srgbClr val="000000"/></a:accent4>
<a:accent5><a:srgbClr val="000000"/></a:accent5><a:accent6><a:srgbClr val="000000"/></a:accent6>
<a:hlink><a:srgbClr val="000000"/></a:hlink><a:folHlink><a:srgbClr val="000000"/></a:folHlink></a:clrScheme>
<a:fontScheme name="Plain"><a:majorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>
<a:minorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>
<a:fmtScheme name="Plain"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>
<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst>
<a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>
<a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>
<a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>
<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>
<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>
<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>
<a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>
</a:themeElements></a:theme>"""

EMPTY_TREE = ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
              '<p:grpSpPr/></p:spTree></p:cSld>')
MAPPING = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
           'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>')
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def rels(items):
    body = "".join(f'<Relationship Id="{i}" Type="{REL_BASE}{t}" Target="{target}"/>' for i, t, target in items)
    return HEAD + f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>'


def presets(path):
    """(name, [adjust guide names], geometry) of each definition, in file order; the geometry is
    the definition's children as a custGeom's body."""
    doc = xml.dom.minidom.parse(path)
    out = []
    for e in doc.documentElement.childNodes:
        if e.nodeType != e.ELEMENT_NODE:
            continue
        names = []
        for av in e.getElementsByTagName("avLst"):
            names += [g.getAttribute("name") for g in av.getElementsByTagName("gd")]
        parts = {c.tagName: c for c in e.childNodes if c.nodeType == c.ELEMENT_NODE}
        for tag in ("avLst", "gdLst", "ahLst", "cxnLst"):
            if tag not in parts:
                parts[tag] = doc.createElementNS(DML, tag)
                parts[tag].setAttribute("xmlns", DML)
        if "rect" not in parts:
            parts["rect"] = doc.createElementNS(DML, "rect")
            parts["rect"].setAttribute("xmlns", DML)
            for side, v in (("l", "l"), ("t", "t"), ("r", "r"), ("b", "b")):
                parts["rect"].setAttribute(side, v)
        order = ("avLst", "gdLst", "ahLst", "cxnLst", "rect", "pathLst")
        out.append((e.tagName, names, {t: parts[t].toxml() for t in order if t in parts}))
    return out


def cases(defs, flips):
    out = []
    for name, adjusts, geometry in defs:
        for size in SIZES:
            for adjust in ("default", "sixty"):
                out.append((name, size, adjust, "none", adjusts, geometry))
        # The file's own definition as custom geometry: what LibreOffice draws of the data itself.
        for adjust in ("default", "sixty"):
            out.append((name, "square", adjust, "custom", adjusts, geometry))
        if flips:
            for flip in FLIPS:
                out.append((name, "square", "default", flip, adjusts, geometry))
    return out


def slide(name, size, adjust, flip, adjusts, geometry, frame=None, guides=None):
    w, h = SIZES[size]
    x, y = (SLIDE_PX - w) // 2, (SLIDE_PX - h) // 2
    if frame:
        x, y, w, h = frame
    av = ""
    if guides is not None:
        av = "".join(f'<a:gd name="{a}" fmla="val {v}"/>' for a, v in guides)
    elif adjust == "sixty":
        av = "".join(f'<a:gd name="{a}" fmla="val {ADJUST_AT}"/>' for a in adjusts)
    xfrm_attr = " " + FLIPS[flip] if flip in FLIPS else ""
    if flip == "custom":
        body = dict(geometry)
        if adjust == "sixty":
            body["avLst"] = f'<avLst xmlns="{DML}">{av}</avLst>'
        geom = "<a:custGeom>" + "".join(body.values()) + "</a:custGeom>"
    else:
        geom = f'<a:prstGeom prst="{name}"><a:avLst>{av}</a:avLst></a:prstGeom>'
    sp = (f'<p:sp><p:nvSpPr><p:cNvPr id="2" name="{name}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
          f'<p:spPr><a:xfrm{xfrm_attr}><a:off x="{x * EMU_PER_PX}" y="{y * EMU_PER_PX}"/>'
          f'<a:ext cx="{w * EMU_PER_PX}" cy="{h * EMU_PER_PX}"/></a:xfrm>'
          + geom +
          '<a:solidFill><a:srgbClr val="000000"/></a:solidFill>'
          '<a:ln w="25400"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></p:spPr></p:sp>')
    tree = EMPTY_TREE.replace("<p:grpSpPr/>", "<p:grpSpPr/>" + sp)
    return HEAD + f'<p:sld xmlns:a="{DML}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">{tree}</p:sld>'


def write_deck(path, all_cases):
    n = len(all_cases)
    slide_px = SLIDE_PX * EMU_PER_PX
    ct = [f'<Override PartName="/ppt/slides/slide{i}.xml" ContentType="{CT_BASE}slide+xml"/>' for i in range(1, n + 1)]
    content_types = (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                     '<Default Extension="xml" ContentType="application/xml"/>'
                     f'<Override PartName="/ppt/presentation.xml" ContentType="{CT_BASE}presentation.main+xml"/>'
                     f'<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="{CT_BASE}slideMaster+xml"/>'
                     f'<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="{CT_BASE}slideLayout+xml"/>'
                     '<Override PartName="/ppt/theme/theme1.xml" '
                     'ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>'
                     + "".join(ct) + "</Types>")
    ids = "".join(f'<p:sldId id="{255 + i}" r:id="rId{i + 2}"/>' for i in range(1, n + 1))
    presentation = (HEAD + f'<p:presentation xmlns:a="{DML}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">'
                    '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
                    f'<p:sldIdLst>{ids}</p:sldIdLst><p:sldSz cx="{slide_px}" cy="{slide_px}"/>'
                    f'<p:notesSz cx="{slide_px}" cy="{slide_px}"/></p:presentation>')
    pres_rels = [("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), ("rId2", "theme", "theme/theme1.xml")]
    pres_rels += [(f"rId{i + 2}", "slide", f"slides/slide{i}.xml") for i in range(1, n + 1)]
    master = (HEAD + f'<p:sldMaster xmlns:a="{DML}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">'
              + EMPTY_TREE.replace("<p:cSld>", '<p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val="FFFFFF"/>'
                                               '</a:solidFill><a:effectLst/></p:bgPr></p:bg>')
              + MAPPING + '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>')
    layout = (HEAD + f'<p:sldLayout xmlns:a="{DML}" xmlns:r="{NS_R}" xmlns:p="{NS_P}" type="blank">'
              + EMPTY_TREE + '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>')
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        # Fixed entry times: the same cases give the same bytes, so the rendering is kept.
        plain_write = z.writestr
        z.writestr = lambda name, data: plain_write(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data,
                                                    zipfile.ZIP_DEFLATED)
        z.writestr("[Content_Types].xml", content_types)
        z.writestr("_rels/.rels", rels([("rId1", "officeDocument", "ppt/presentation.xml")]))
        z.writestr("ppt/presentation.xml", presentation)
        z.writestr("ppt/_rels/presentation.xml.rels", rels(pres_rels))
        z.writestr("ppt/slideMasters/slideMaster1.xml", master)
        z.writestr("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                   rels([("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "theme", "../theme/theme1.xml")]))
        z.writestr("ppt/slideLayouts/slideLayout1.xml", layout)
        z.writestr("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                   rels([("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")]))
        z.writestr("ppt/theme/theme1.xml", THEME)
        for i, c in enumerate(all_cases, 1):
            text = c if isinstance(c, str) else slide(*c) if isinstance(c, tuple) else slide(**c)
            z.writestr(f"ppt/slides/slide{i}.xml", text)
            z.writestr(f"ppt/slides/_rels/slide{i}.xml.rels",
                       rels([("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml")]))
    os.replace(tmp, path)


def render(out, deck, pages=True):
    """LibreOffice's PDF of the deck and, with pages, its pages as PNG (kept until the deck
    changes); prints the conversion's seconds. Without pages (the benchmarks' peer) it runs on the
    benchmark command's shared profile where one is named (QV_BENCH_SOFFICE_PROFILE)."""
    if not pages:
        shared = os.environ.get("QV_BENCH_SOFFICE_PROFILE", "")
        lo = os.path.join(out, "lo")
        shutil.rmtree(lo, ignore_errors=True)
        os.makedirs(lo)
        profile = shared or os.path.join(lo, "profile")
        start = time.monotonic()
        subprocess.run(["/usr/bin/soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                        "--convert-to", "pdf", "--outdir", lo, deck], check=True, env=dict(os.environ, HOME=lo),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
        seconds = time.monotonic() - start
        if not os.path.exists(os.path.join(lo, "deck.pdf")):
            print("soffice wrote no PDF")
            return 1
        print(f"soffice-seconds {seconds:.2f}")
        return 0
    for tool in ("/usr/bin/soffice", "/usr/bin/pdftoppm"):
        if not os.path.exists(tool):
            print(f"{tool} is missing")
            return 2
    with open(deck, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    lo = os.path.join(out, "lo")
    stamp = os.path.join(lo, "stamp")
    if os.path.exists(stamp) and open(stamp).read() == digest:
        print("soffice-seconds 0")
        return 0
    shutil.rmtree(lo, ignore_errors=True)
    os.makedirs(lo)
    env = dict(os.environ, HOME=lo)
    start = time.monotonic()
    subprocess.run(["/usr/bin/soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{lo}/profile",
                    "--convert-to", "pdf", "--outdir", lo, deck], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
    seconds = time.monotonic() - start
    subprocess.run(["/usr/bin/pdftoppm", "-r", "72", "-png", os.path.join(lo, "deck.pdf"), os.path.join(lo, "page")],
                   check=True)
    # pdftoppm pads page numbers to the page count's width; the pages are page-NNNN.png here.
    for f in os.listdir(lo):
        m = re.fullmatch(r"page-(\d+)\.png", f)
        if m and len(m.group(1)) != 4:
            os.replace(os.path.join(lo, f), os.path.join(lo, f"page-{int(m.group(1)):04d}.png"))
    shutil.rmtree(os.path.join(lo, "profile"), ignore_errors=True)
    with open(stamp, "w") as f:
        f.write(digest)
    print(f"soffice-seconds {seconds:.2f}")
    return 0


def warp_slide(warp, frame):
    x, y, w, h = frame
    sp = (f'<p:sp><p:nvSpPr><p:cNvPr id="2" name="{warp}"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
          f'<p:spPr><a:xfrm><a:off x="{x * EMU_PER_PX}" y="{y * EMU_PER_PX}"/><a:ext cx="{w * EMU_PER_PX}" '
          f'cy="{h * EMU_PER_PX}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln>'
          f'</p:spPr><p:txBody><a:bodyPr wrap="none" lIns="0" tIns="0" rIns="0" bIns="0">'
          f'<a:prstTxWarp prst="{warp}"><a:avLst/></a:prstTxWarp></a:bodyPr><a:lstStyle/><a:p><a:r>'
          '<a:rPr lang="en-US" sz="3600" b="1"><a:solidFill><a:srgbClr val="000000"/></a:solidFill>'
          '<a:latin typeface="Arial"/></a:rPr><a:t>SAMPLE TEXT</a:t></a:r></a:p></p:txBody></p:sp>')
    tree = EMPTY_TREE.replace("<p:grpSpPr/>", "<p:grpSpPr/>" + sp)
    return HEAD + f'<p:sld xmlns:a="{DML}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">{tree}</p:sld>'


def warps(args):
    slides, lines = [], []
    for line in open(args.warps, encoding="utf-8"):
        f = line.rstrip("\n").split("\t")
        if len(f) < 6:
            continue
        slides.append(warp_slide(f[1], tuple(int(v) for v in f[2:6])))
        lines.append(f"{f[0]}\t{f[1]}\tsquare\tdefault\tnone\t" + "\t".join(f[2:6]) + "\t\town\n")
    deck = os.path.join(args.out, "deck.pptx")
    write_deck(deck, slides)
    with open(os.path.join(args.out, "cases.tsv"), "w", encoding="utf-8") as out:
        out.writelines(lines)
    return render(args.out, deck, not args.seconds) if args.render or args.seconds else 0


def autoshapes(args):
    avs = {name: adjusts for name, adjusts, _ in presets(args.shapes)}
    slides, lines = [], []
    for line in open(args.autoshapes, encoding="utf-8"):
        f = line.rstrip("\n").split("\t")
        if len(f) < 9:
            continue
        label, size, adjust, flip = f[1], f[2], f[3], f[4]
        preset = label.split(":", 1)[1]
        frame = tuple(int(v) for v in f[5:9])
        guides = []
        for item in (f[9].split(";") if len(f) > 9 and f[9] else []):
            name, value = item.split("=")
            guides += [(a, value) for a in avs.get(preset, [])] if name == "*" else [(name, value)]
        slides.append(dict(name=preset, size=size, adjust=adjust, flip=flip, adjusts=[], geometry={}, frame=frame,
                           guides=guides))
        lines.append("\t".join(f[:9] + ["", f[10] if len(f) > 10 else ""]) + "\n")
    deck = os.path.join(args.out, "deck.pptx")
    write_deck(deck, slides)
    with open(os.path.join(args.out, "cases.tsv"), "w", encoding="utf-8") as out:
        out.writelines(lines)
    return render(args.out, deck, not args.seconds) if args.render or args.seconds else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shapes", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--render", action="store_true")
    ap.add_argument("--seconds", action="store_true",
                    help="only time LibreOffice's conversion of the deck (no pages rendered)")
    ap.add_argument("--flips", action="store_true")
    ap.add_argument("--autoshapes")
    ap.add_argument("--warps")
    args = ap.parse_args()
    args.out = os.path.abspath(args.out)  # LibreOffice's profile is named by a file URL
    os.makedirs(args.out, exist_ok=True)
    if args.autoshapes:
        return autoshapes(args)
    if args.warps:
        return warps(args)
    all_cases = cases(presets(args.shapes), args.flips)
    deck = os.path.join(args.out, "deck.pptx")
    write_deck(deck, all_cases)
    with open(os.path.join(args.out, "cases.tsv"), "w", encoding="utf-8") as f:
        for i, (name, size, adjust, flip, adjusts, _) in enumerate(all_cases, 1):
            w, h = SIZES[size]
            values = ",".join(adjusts) if adjust == "sixty" else ""
            f.write(f"{i}\t{name}\t{size}\t{adjust}\t{flip}\t{(SLIDE_PX - w) // 2}\t{(SLIDE_PX - h) // 2}\t{w}\t{h}\t"
                    f"{ADJUST_AT if adjust == 'sixty' else ''}\t{values}\n")
    return render(args.out, deck, not args.seconds) if args.render or args.seconds else 0


if __name__ == "__main__":
    sys.exit(main())
