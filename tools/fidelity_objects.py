#!/usr/bin/python3
"""Object conservation: the objects a file holds, read from the file itself, against what our
print draws. Used by tools/fidelity.sh --words beside the word check (see its header).

The file's objects, each with its kind, where it stands and what shows it in a print:

  picture  DrawingML pictures (pic:pic, also in groups, canvases and text boxes), VML pictures
           (v:imagedata, OLE objects' pictures), slide and layout pictures, a sheet's pictures:
           a raster picture (PNG, JPEG, GIF, BMP, TIFF) is drawn as an image of the print; a
           vector one (EMF, WMF, SVG) as a drawing
  chart    DrawingML charts (a document's, a sheet's, a slide's graphic frames)
  shape    shapes with a fill or an outline (wps:wsp, VML v:shape/v:rect/v:oval/..., p:sp,
           xdr:sp); a shape with text but neither fill nor outline shows only by its text,
           which the word check counts, and is left out here; so are straight lines
  group    a group shape (wpg:wgp, v:group, p:grpSp, xdr:grpSp) counts once as a drawing; the
           raster pictures in it count as pictures
  canvas   a drawing canvas (wpc:wpc, v:group editas="canvas"): as a group
  control  legacy form fields' check boxes, ActiveX controls (w:control, a sheet's controls),
           form controls of a sheet's VML drawing (x:ClientData of a control's type)
  icon     icons of a sheet's icon-set conditional formats: one a number in their ranges
  diagram  a DrawingML diagram (SmartArt)
  line     a slide's line or connector with an arrowhead: not counted, but its paints join the
           drawings of the shapes it runs into, as a shape told by its words does

An .xls sheet's objects are its drawing's shapes, each paired in order with the sheet's object
record that gives its kind (picture, chart, control, shape, group) and whether it prints; a
picture is raster or vector by its blip in the drawing group's store; an object anchored with no
width or height shows nothing and is left out, as are filters' arrows and comments. A .ppt's
slides are read through its edits' persist directory in the slide list's order: each shown
slide's shapes, pictures (by their blip) and groups, and its master's where the slide shows them,
as a .pptx's; placeholders, whose look is the master's, are left out.

Left out as unprinted: alternate content's fallback copy, deleted and moved-away text, hidden
runs, hidden shapes (docPr/cNvPr hidden, VML visibility:hidden), objects a sheet does not print
(fPrintsWithSheet="0", x:PrintObject False, anchored outside the print area or in hidden rows or
columns), comments' shapes, hidden slides, headers no page uses.

Our print's drawing records: pdfimages -list gives the images each page draws; the page's
content streams (read through qpdf, forms and patterns followed) give its paints. A drawing is a
cluster of paints that touch, leaving out rules (a paint thinner than 1.5 pt: lines, borders,
underlines), white fills, paints of the page's whole size and the frames of images. Charts and
shapes with text are also looked for by their own words (a chart's title, categories and series
names): an object most of whose words the print lacks is missing whatever the counts say.

Scopes: a .pptx slide is compared with its page (the k-th slide shown with page k); a document
or a sheet as a whole. Within a scope, raster pictures are matched with images, and the other
objects (with the images left over) with drawings; objects that overlap where the file places
them (a slide's shapes, a sheet's anchors, a document's floating objects of one paragraph)
count as one drawing, as the print draws them as one cluster.
"""

import base64
import json
import os
import re
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fidelity_words as fw  # noqa: E402

W = fw.W
R = fw.R
MC = fw.MC
A = fw.A
P = fw.P
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
WPS = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
WPG = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"
WPC = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"
C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
V = "urn:schemas-microsoft-com:vml"
O = "urn:schemas-microsoft-com:office:office"
X = "urn:schemas-microsoft-com:office:excel"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
RASTER = (".png", ".jpg", ".jpeg", ".jpe", ".gif", ".bmp", ".dib", ".tif", ".tiff")
KINDS = ("picture", "chart", "shape", "group", "canvas", "control", "icon", "diagram")
VML_SHAPES = ("shape", "rect", "roundrect", "oval", "polyline", "arc", "curve", "image")
CONTROL_TYPES = ("Checkbox", "Radio", "Button", "Drop", "List", "Spin", "Scroll", "GBox", "Label", "Edit",
                 "Dialog")
RULE_PT = 1.5       # a paint thinner than this is a rule, not a drawing
TOUCH_PT = 0.75     # paints this near each other are one drawing
WORDS_MISSING = 0.5  # an object with more of its own words missing than this share is missing
MARKS = "\u2610\u2611\u2612"  # the box characters a form field's check box prints as


def _ns(el):
    tag = el.tag if isinstance(el.tag, str) else ""
    ns, _, local = tag[1:].partition("}")
    return ns, local


class Obj:
    """One object of the file: kind, where it stands, how the print shows it ("image" a raster
    picture, "drawing" the others), its scope (a slide's number, else None), its place for the
    overlap (a key: objects of one key that overlap count as one drawing; None: its own), its
    box in that key's units, and its own words."""

    def __init__(self, kind, where, shows, scope=None, key=None, box=None, words=None):
        self.kind, self.where, self.shows, self.scope = kind, where, shows, scope
        self.key, self.box, self.words = key, box, words or []

    def as_list(self):
        return [self.kind, self.where, self.shows, self.scope, self.key, self.box, self.words]


def _picture_shows(target):
    return "image" if os.path.splitext(target or "")[1].lower() in RASTER else "drawing"


def _chart_words(z, part):
    """The words a chart part shows when drawn: its title, category labels and series names (of
    axes and legend the chart keeps)."""
    root = fw._xml(z, part)
    if root is None:
        return []
    texts = []
    chart = root.find("{%s}chart" % C)
    if chart is None:
        return []
    title = chart.find("{%s}title" % C)
    auto_deleted = chart.find("{%s}autoTitleDeleted" % C)
    if title is not None:
        texts += [t.text or "" for t in title.iter("{%s}t" % A)]
        texts += [v.text or "" for v in title.iter("{%s}v" % C)]
    elif auto_deleted is not None and auto_deleted.get("val") in ("0", "false"):
        pass
    plot = chart.find("{%s}plotArea" % C)
    if plot is None:
        return fw.tokens(" ".join(texts))
    def shown(ax):
        gone = ax.find("{%s}delete" % C)
        pos = ax.find("{%s}tickLblPos" % C)
        return not (gone is not None and gone.get("val") in ("1", "true")) and \
            not (pos is not None and pos.get("val") == "none")
    legend = chart.find("{%s}legend" % C)
    # categories show as an axis' labels, or as a legend's entries where each point has a colour
    varied = any(v.get("val") in ("1", "true") for v in plot.iter("{%s}varyColors" % C))
    cat_deleted = not any(shown(ax) for ax in plot if _ns(ax)[1] in ("catAx", "dateAx")) and \
        not (legend is not None and varied)
    for ser in plot.iter("{%s}ser" % C):
        if legend is not None:
            tx = ser.find("{%s}tx" % C)
            if tx is not None:
                texts += [v.text or "" for v in tx.iter("{%s}v" % C)]
        cat = ser.find("{%s}cat" % C)
        if cat is not None and not cat_deleted:
            texts += [v.text or "" for v in cat.iter("{%s}v" % C) if cat.find(".//{%s}strCache" % C) is not None]
    words = fw.tokens(" ".join(texts))
    # a chart's categories repeat over its series: each word once is enough
    seen, out = set(), []
    for w in words:
        if w not in seen:
            seen.add(w)
            out.append(w)
    return out[:60]


def _text_words(el):
    """The words of the text inside a shape (a:t, w:t): the runs of a paragraph joined as they
    print (a word may be split over runs), paragraphs, breaks and tabs apart."""
    parts = []
    for t in el.iter():
        ns, local = _ns(t)
        if ns not in (A, W):
            continue
        if local == "t":
            parts.append(t.text or "")
        elif local in ("p", "br", "tab", "cr"):
            parts.append(" ")
    return fw.tokens("".join(parts))


def _dml_visible(sppr, style):
    """Whether DrawingML shape properties draw a fill or an outline (with the style's references
    where the properties say nothing)."""
    fill = line = None
    if sppr is not None:
        for child in sppr:
            ns, local = _ns(child)
            if local in ("solidFill", "gradFill", "blipFill", "pattFill", "grpFill"):
                fill = True
            elif local == "noFill":
                fill = False
            elif local == "ln":
                # an outline without a fill of its own takes the style's
                if child.find("{%s}noFill" % A) is not None:
                    line = False
                elif any(_ns(c)[1] in ("solidFill", "gradFill", "pattFill") for c in child):
                    line = True
    if style is not None:
        fr = style.find("{%s}fillRef" % A)
        lr = style.find("{%s}lnRef" % A)
        if fill is None and fr is not None:
            fill = fr.get("idx", "0") != "0"
        if line is None and lr is not None:
            line = lr.get("idx", "0") != "0"
    return bool(fill) or bool(line)


def _is_line_geometry(sppr):
    """A line, or a shape too thin to be told from one."""
    geom = sppr.find("{%s}prstGeom" % A) if sppr is not None else None
    if geom is not None and geom.get("prst", "") in ("line", "straightConnector1", "lineInv"):
        return True
    ext = sppr.find("{%s}xfrm/{%s}ext" % (A, A)) if sppr is not None else None
    try:
        return ext is not None and min(int(ext.get("cx")), int(ext.get("cy"))) < RULE_PT * 12700
    except (TypeError, ValueError):
        return False


# ----------------------------------------------------------------------------- .docx

class _DocxObjects:
    def __init__(self, z, styles):
        self.z = z
        self.styles = styles
        self.out = []
        self.para = 0

    def where(self, part, ctx):
        return "%s ¶%d%s" % (part, self.para, (" (%s)" % ctx) if ctx else "")

    def add(self, kind, part, ctx, shows, floating=False, words=None):
        # floating objects of one paragraph may overlap: one key for them
        key = ("%s ¶%d" % (part, self.para)) if floating else None
        self.out.append(Obj(kind, self.where(part, ctx), shows, None, key, [0, 0, 1, 1] if key else None, words))

    def walk(self, el, part, rels, ctx, hidden=False):
        ns, local = _ns(el)
        if ns == MC and local == "Fallback":
            return
        if ns == W and local in ("del", "moveFrom", "rPr", "pPr", "sectPr"):
            return
        if ns == W and local == "p":
            self.para += 1
            vanish = None
            ps = el.find("{%s}pPr/{%s}pStyle" % (W, W))
            sid = ps.get("{%s}val" % W) if ps is not None else self.styles.default_para
            v = self.styles.vanish(sid)
            if v is not None:
                vanish = v
            for child in el:
                self.walk(child, part, rels, ctx, vanish if vanish is not None else hidden)
            return
        if ns == W and local == "r":
            if self._run_hidden(el, hidden):
                return
        if ns == W and local == "tc":
            ctx = "table cell" if ctx is None else ctx
        if ns == W and local == "txbxContent":
            ctx = "text box"
        if ns == W and local == "drawing":
            for anchor in el:
                self.drawing(anchor, part, rels, ctx)
            return
        if ns == W and local in ("pict", "object"):
            self.vml(el, part, rels, ctx)
            return
        if ns == W and local == "ffData" and el.find("{%s}checkBox" % W) is not None:
            self.add("control", part, ctx, "mark")
            return
        for child in el:
            self.walk(child, part, rels, ctx, hidden)

    def _run_hidden(self, r, hidden):
        rpr = r.find("{%s}rPr" % W)
        h = self.styles.doc_vanish or hidden or False
        if rpr is not None:
            rs = rpr.find("{%s}rStyle" % W)
            if rs is not None:
                v = self.styles.vanish(rs.get("{%s}val" % W))
                if v is not None:
                    h = v
            v = rpr.find("{%s}vanish" % W)
            if v is not None:
                h = fw._on(v, None)
        return h

    def drawing(self, anchor, part, rels, ctx):
        ns, local = _ns(anchor)
        if ns != WP or local not in ("inline", "anchor"):
            return
        doc_pr = anchor.find("{%s}docPr" % WP)
        if doc_pr is not None and doc_pr.get("hidden") in ("1", "true"):
            return
        floating = local == "anchor"
        data = anchor.find("{%s}graphic/{%s}graphicData" % (A, A))
        if data is None:
            return
        for child in data:
            self.graphic(child, part, rels, ctx, floating, top=True)

    def graphic(self, el, part, rels, ctx, floating, top):
        """One DrawingML object (a picture, a shape, a group, a canvas, a chart, a diagram);
        top: it is not inside a group, so a vector object is a drawing of its own."""
        ns, local = _ns(el)
        if ns == MC and local == "AlternateContent":
            choice = el.find("{%s}Choice" % MC)
            for child in (choice if choice is not None else []):
                self.graphic(child, part, rels, ctx, floating, top)
            return False
        nv = next((c for c in el if _ns(c)[1].startswith("nv") or _ns(c)[1] == "cNvPr"), None)
        c_nv = nv.find("{%s}cNvPr" % PIC) if nv is not None else None
        if c_nv is None and nv is not None:
            c_nv = next((c for c in nv if _ns(c)[1] == "cNvPr"), None)
        if c_nv is not None and c_nv.get("hidden") in ("1", "true"):
            return False
        if local == "pic":
            blip = el.find(".//{%s}blip" % A)
            rid = blip.get("{%s}embed" % R) if blip is not None else None
            if rid and rid in rels:
                shows = _picture_shows(rels[rid][1])
                if shows == "image" or top:
                    self.add("picture", part, ctx, shows, floating)
                return shows != "image"
            return False
        if local == "chart":
            rid = el.get("{%s}id" % R)
            if rid in rels:
                self.add("chart", part, ctx, "drawing", floating, _chart_words(self.z, rels[rid][1]))
            return False
        if local == "relIds" and ns.endswith("/diagram"):
            self.add("diagram", part, ctx, "drawing", floating)
            return False
        if local == "wsp":
            sppr = el.find("{%s}spPr" % WPS)
            visible = _dml_visible(sppr, el.find("{%s}style" % WPS)) and not _is_line_geometry(sppr)
            box = el.find("{%s}txbx/{%s}txbxContent" % (WPS, W))
            if box is not None:
                self.walk(box, part, rels, "text box")
            if visible and top:
                self.add("shape", part, ctx, "drawing", floating, _text_words(box) if box is not None else None)
            return visible
        if (ns == WPG and local == "wgp") or (ns == WPC and local == "wpc") or local == "grpSp":
            kind = "canvas" if ns == WPC else "group"
            drawn = kind == "canvas" and _dml_visible(el.find("{%s}bg" % WPC), None)
            for child in el:
                if _ns(child)[1] in ("wsp", "pic", "grpSp", "wgp", "graphicFrame", "AlternateContent"):
                    if _ns(child)[1] == "graphicFrame":
                        data = child.find("{%s}graphic/{%s}graphicData" % (A, A))
                        for g in (data if data is not None else []):
                            drawn = self.graphic(g, part, rels, ctx, floating, top=False) or drawn
                        continue
                    drawn = self.graphic(child, part, rels, ctx, floating, top=False) or drawn
            if drawn and top:
                self.add(kind, part, ctx, "drawing", floating)
            return drawn
        return False

    def vml(self, el, part, rels, ctx):
        control = el.find("{%s}control" % W) is not None
        for child in el:
            ns, local = _ns(child)
            if ns == V and (local in VML_SHAPES or local == "group"):
                drawn = self.vml_shape(child, part, rels, ctx, top=True, control=control)
                if control and not drawn:
                    self.add("control", part, ctx, "drawing")
        if control and not any(_ns(c)[0] == V and (_ns(c)[1] in VML_SHAPES or _ns(c)[1] == "group") for c in el):
            self.add("control", part, ctx, "drawing")

    def vml_shape(self, el, part, rels, ctx, top, control=False):
        """A VML shape or group; returns whether it draws (a fill, an outline or a picture)."""
        ns, local = _ns(el)
        style = el.get("style", "")
        if re.search(r"visibility\s*:\s*hidden", style) or el.get("{%s}hr" % O) in ("t", "true"):
            return False
        floating = "position:absolute" in style.replace(" ", "")
        if local == "group":
            kind = "canvas" if el.get("{%s}editas" % V, el.get("editas", "")) == "canvas" else "group"
            drawn = False
            for child in el:
                cns, clocal = _ns(child)
                if cns == V and (clocal in VML_SHAPES or clocal == "group"):
                    drawn = self.vml_shape(child, part, rels, ctx, top=False) or drawn
            if drawn and top:
                self.add(kind, part, ctx, "drawing", floating)
            return drawn
        image = el.find("{%s}imagedata" % V)
        rid = None
        if image is not None:
            rid = image.get("{%s}id" % R) or image.get("{%s}relid" % O)
        if local == "image":
            rid = el.get("{%s}id" % R) or rid
        box = el.find("{%s}textbox/{%s}txbxContent" % (V, W))
        if box is not None:
            self.walk(box, part, rels, "text box")
        if rid and rid in rels:
            shows = _picture_shows(rels[rid][1])
            if shows == "image" or top:
                self.add("control" if control else "picture", part, ctx, shows, floating)
            return True
        if local == "shape" and el.get("type", "").endswith("t75") and box is None:
            return False        # a picture frame without a picture
        filled = el.get("filled", "t") not in ("f", "false")
        stroked = el.get("stroked", "t") not in ("f", "false")
        fill = el.find("{%s}fill" % V)
        if fill is not None and fill.get("on") in ("f", "false"):
            filled = False
        stroke = el.find("{%s}stroke" % V)
        if stroke is not None and stroke.get("on") in ("f", "false"):
            stroked = False
        visible = filled or stroked
        if visible and top and not control:
            self.add("shape", part, ctx, "drawing", floating, _text_words(box) if box is not None else None)
        return visible


def docx_objects(path, pages=None):
    z = fw._open_zip(path)
    with z:
        main = fw._main_part(z, "word/document.xml")
        doc = fw._xml(z, main)
        if doc is None:
            raise fw.ExtractError("no document part")
        rels = fw._rels(z, main)
        styles = settings = None
        for rid, (kind, target) in rels.items():
            if kind == "styles":
                styles = fw._xml(z, target)
            elif kind == "settings":
                settings = fw._xml(z, target)
        body = doc.find("{%s}body" % W)
        if body is None:
            raise fw.ExtractError("no body")
        walker = _DocxObjects(z, fw._Styles(styles))
        walker.walk(body, "body", rels, None)
        for kind, rid in fw.printed_headers(body, settings, pages):
            if rid not in rels:
                continue
            target = rels[rid][1]
            root = fw._xml(z, target)
            if root is not None:
                walker.para = 0
                walker.walk(root, os.path.basename(target), fw._rels(z, target), None)
        # the notes the body refers to
        wanted = {"footnote": {r.get("{%s}id" % W) for r in body.iter("{%s}footnoteReference" % W)},
                  "endnote": {r.get("{%s}id" % W) for r in body.iter("{%s}endnoteReference" % W)}}
        for kind, ids in wanted.items():
            target = next((t for k, t in rels.values() if k == kind + "s"), None)
            root = fw._xml(z, target) if target and ids else None
            if root is None:
                continue
            note_rels = fw._rels(z, target)
            for n in root.findall("{%s}%s" % (W, kind)):
                if n.get("{%s}id" % W) in ids:
                    walker.para = 0
                    walker.walk(n, kind, note_rels, None)
        return walker.out


# ----------------------------------------------------------------------------- .xlsx

def _cell_ref(ref):
    m = re.match(r"^\$?([A-Z]{1,3})\$?(\d+)$", ref or "")
    return (int(m.group(2)), fw._col_index(m.group(1))) if m else None


def _ranges(sqref):
    out = []
    for part in (sqref or "").split():
        a, _, b = part.partition(":")
        ra, rb = _cell_ref(a), _cell_ref(b or a)
        if ra and rb:
            out.append((min(ra[0], rb[0]), min(ra[1], rb[1]), max(ra[0], rb[0]), max(ra[1], rb[1])))
    return out


class _SheetView:
    """What of a sheet prints: its print area, hidden rows and columns."""

    def __init__(self, root, areas):
        self.areas = areas
        self.hidden_rows, self.hidden_cols = set(), set()
        data = root.find("{%s}sheetData" % S)
        for row in (data if data is not None else []):
            if row.get("hidden") in ("1", "true") and row.get("r", "").isdigit():
                self.hidden_rows.add(int(row.get("r")))
        cols = root.find("{%s}cols" % S)
        for col in (cols if cols is not None else []):
            if col.get("hidden") in ("1", "true"):
                try:
                    self.hidden_cols.update(range(int(col.get("min")), int(col.get("max")) + 1))
                except (TypeError, ValueError):
                    pass

    def prints(self, r, c):
        return r not in self.hidden_rows and c not in self.hidden_cols and fw._in_areas(self.areas, r, c)

    def prints_span(self, r1, c1, r2, c2):
        """An object over rows r1..r2 and columns c1..c2 prints when a cell of it does."""
        if r2 - r1 > 2000 or c2 - c1 > 200:
            return True
        return any(self.prints(r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1))


def _anchor_cells(anchor):
    """The first and last cells (1-based row, column) an anchor covers: a last cell reached at its
    very edge (offset 0) is not covered."""
    def cell(el, end=False):
        if el is None:
            return None
        try:
            r, c = int(el.findtext("{%s}row" % XDR)) + 1, int(el.findtext("{%s}col" % XDR)) + 1
            if end and (el.findtext("{%s}rowOff" % XDR) or "0").strip() == "0":
                r -= 1
            if end and (el.findtext("{%s}colOff" % XDR) or "0").strip() == "0":
                c -= 1
            return r, c
        except (TypeError, ValueError):
            return None
    a, b = cell(anchor.find("{%s}from" % XDR)), cell(anchor.find("{%s}to" % XDR), True)
    if a and b:
        b = (max(a[0], b[0]), max(a[1], b[1]))
    if a and not b:
        b = a
    return a, b


def _xdr_objects(z, part, sheet, view, out):
    root = fw._xml(z, part)
    if root is None:
        return
    rels = fw._rels(z, part)

    def visit(el, where, key, box, top):
        ns, local = _ns(el)
        if local == "AlternateContent":
            choice = el.find("{%s}Choice" % MC)
            drawn = False
            for child in (choice if choice is not None else []):
                drawn = visit(child, where, key, box, top) or drawn
            return drawn
        if el.get("fPrintsWithSheet") in ("0", "false"):
            return False
        nv = next((c for c in el if _ns(c)[1].startswith("nv")), None)
        c_nv = next((c for c in nv if _ns(c)[1] == "cNvPr"), None) if nv is not None else None
        if c_nv is not None and c_nv.get("hidden") in ("1", "true"):
            return False
        if local == "pic":
            blip = el.find(".//{%s}blip" % A)
            rid = blip.get("{%s}embed" % R) if blip is not None else None
            if rid in rels:
                shows = _picture_shows(rels[rid][1])
                if shows == "image" or top:
                    out.append(Obj("picture", where, shows, None, key, box))
                return shows != "image"
            return False
        if local == "graphicFrame":
            data = el.find("{%s}graphic/{%s}graphicData" % (A, A))
            chart = data.find("{%s}chart" % C) if data is not None else None
            if chart is not None and chart.get("{%s}id" % R) in rels:
                out.append(Obj("chart", where, "drawing", None, key, box,
                               _chart_words(z, rels[chart.get("{%s}id" % R)][1])))
            elif data is not None and any(_ns(d)[0].endswith("/diagram") for d in data):
                out.append(Obj("diagram", where, "drawing", None, key, box))
            return False
        if local == "sp":
            sppr = el.find("{%s}spPr" % XDR)
            visible = _dml_visible(sppr, el.find("{%s}style" % XDR)) and not _is_line_geometry(sppr)
            body = el.find("{%s}txBody" % XDR)
            if visible and top:
                out.append(Obj("shape", where, "drawing", None, key, box, _text_words(body) if body is not None else None))
            return visible
        if local == "grpSp":
            drawn = False
            for child in el:
                if _ns(child)[1] in ("sp", "pic", "grpSp", "graphicFrame", "AlternateContent"):
                    drawn = visit(child, where, key, box, False) or drawn
            if drawn and top:
                out.append(Obj("group", where, "drawing", None, key, box))
            return drawn
        return False

    for anchor in root:
        ns, local = _ns(anchor)
        if local not in ("twoCellAnchor", "oneCellAnchor", "absoluteAnchor"):
            continue
        a, b = _anchor_cells(anchor)
        if a and not view.prints_span(a[0], a[1], b[0], b[1]):
            continue
        where = "%s!%s%d" % (sheet, fw.col_name(a[1]), a[0]) if a else sheet
        box = [a[1], a[0], b[1] + 1, b[0] + 1] if a else None
        for child in anchor:
            if _ns(child)[1] in ("sp", "pic", "grpSp", "graphicFrame", "AlternateContent"):
                visit(child, where, "sheet" if box else None, box, True)


def _vml_objects(z, part, sheet, view, out, controls=()):
    """controls: the shape ids of the sheet's ActiveX controls, whose VML shapes are pictures of
    their look."""
    root = fw._xml(z, part)
    if root is None:
        return
    for shape in root.iter("{%s}shape" % V):
        data = shape.find("{%s}ClientData" % X)
        if data is None:
            continue
        kind = data.get("ObjectType", "")
        if kind not in CONTROL_TYPES and kind != "Pict":
            continue
        if (data.findtext("{%s}PrintObject" % X) or "").strip().lower() == "false":
            continue
        if re.search(r"visibility\s*:\s*hidden", shape.get("style", "")):
            continue
        anchor = [p.strip() for p in (data.findtext("{%s}Anchor" % X) or "").split(",")]
        where, box = sheet, None
        if len(anchor) == 8 and all(p.lstrip("-").isdigit() for p in anchor):
            c1, r1, c2, r2 = int(anchor[0]) + 1, int(anchor[2]) + 1, int(anchor[4]) + 1, int(anchor[6]) + 1
            if not view.prints_span(r1, c1, r2, c2):
                continue
            where = "%s!%s%d" % (sheet, fw.col_name(c1), r1)
            box = [c1, r1, c2 + 1, r2 + 1]
        shows = "drawing"
        if kind == "Pict":
            img = shape.find("{%s}imagedata" % V)
            rels = fw._rels(z, part)
            rid = (img.get("{%s}relid" % O) or img.get("{%s}id" % R)) if img is not None else None
            if rid not in rels:
                continue
            shows = _picture_shows(rels[rid][1])
        words = _text_words(shape) if kind in CONTROL_TYPES else None
        spid = re.sub(r"^_x0000_s", "", shape.get("{%s}spid" % O, ""))
        out.append(Obj("control" if kind != "Pict" or spid in controls else "picture", where, shows, None,
                       "sheet" if box else None, box, words))


def _icon_objects(root, sheet, view, out):
    values = {}
    data = root.find("{%s}sheetData" % S)
    for row in (data if data is not None else []):
        for c in row:
            if c.get("t", "n") == "n" and c.find("{%s}v" % S) is not None:
                ref = _cell_ref(c.get("r", ""))
                if ref:
                    values[ref] = True
    regions = []
    for cf in root.iter("{%s}conditionalFormatting" % S):
        if any(rule.find("{%s}iconSet" % S) is not None for rule in cf.findall("{%s}cfRule" % S)):
            regions += _ranges(cf.get("sqref"))
    for cf in root.iter("{%s}conditionalFormatting" % X14):
        if any(rule.find("{%s}iconSet" % X14) is not None for rule in cf.findall("{%s}cfRule" % X14)):
            ref = cf.findtext("{http://schemas.microsoft.com/office/excel/2006/main}sqref") or ""
            regions += _ranges(ref)
    counted = set()
    for r1, c1, r2, c2 in regions:
        for (r, c) in values:
            if r1 <= r <= r2 and c1 <= c <= c2 and (r, c) not in counted and view.prints(r, c):
                counted.add((r, c))
    for r, c in sorted(counted):
        # each icon stands in its own cell
        out.append(Obj("icon", "%s!%s%d" % (sheet, fw.col_name(c), r), "drawing", None, "sheet", [c, r, c + 1, r + 1]))


def xlsx_objects(path):
    active = fw._active_index(path)
    z = fw._open_zip(path)
    with z:
        main = fw._main_part(z, "xl/workbook.xml")
        book = fw._xml(z, main)
        if book is None:
            raise fw.ExtractError("no workbook part")
        rels = fw._rels(z, main)
        sheets = book.find("{%s}sheets" % S)
        sheets = list(sheets) if sheets is not None else []
        if not sheets:
            raise fw.ExtractError("no sheet")
        sheet = sheets[min(active, len(sheets) - 1)]
        rid = sheet.get("{%s}id" % R)
        if rid not in rels or rels[rid][0] != "worksheet":
            return []
        name = sheet.get("name", "")
        part = rels[rid][1]
        root = fw._xml(z, part)
        if root is None:
            return []
        areas = []
        names = book.find("{%s}definedNames" % S)
        for dn in (names if names is not None else []):
            if dn.get("name", "").lower() == "_xlnm.print_area" and dn.get("localSheetId") == str(sheets.index(sheet)):
                areas = fw.parse_print_area(dn.text or "")
        view = _SheetView(root, areas)
        out = []
        sheet_rels = fw._rels(z, part)
        el = root.find("{%s}drawing" % S)
        rid = el.get("{%s}id" % R) if el is not None else None
        if rid in sheet_rels:
            _xdr_objects(z, sheet_rels[rid][1], name, view, out)
        el = root.find("{%s}legacyDrawing" % S)
        rid = el.get("{%s}id" % R) if el is not None else None
        if rid in sheet_rels:
            controls = {c.get("shapeId") for c in root.iter("{%s}control" % S)}
            _vml_objects(z, sheet_rels[rid][1], name, view, out, controls)
        _icon_objects(root, name, view, out)
        return out


# ----------------------------------------------------------------------------- .xls and .ppt drawings

# A blip's kind in a drawing group's store: those drawn as an image of the print
RASTER_BLIPS = (5, 6, 7, 0x11, 0x12)     # JPEG, PNG, DIB, TIFF, CMYK JPEG


def _art_records(data, start, end):
    """(type, instance, version, body start, body end) of the drawing records in data[start:end];
    a record claiming more than is left ends the walk."""
    pos = start
    while pos + 8 <= end:
        ver_inst, rtype, length = struct.unpack_from("<HHI", data, pos)
        body = pos + 8
        if body + length > end:
            return
        yield rtype, ver_inst >> 4, ver_inst & 0xF, body, body + length
        pos = body + length


def _blip_kinds(data, start, end):
    """The store's blip types in order (a shape's picture names its 1-based place)."""
    out = []
    for rtype, inst, ver, b, e in _art_records(data, start, end):
        if rtype in (0xF000, 0xF001):        # the drawing group, its store
            out += _blip_kinds(data, b, e)
        elif rtype == 0xF007:
            out.append(data[b] if e > b else 0)
    return out


class _ArtShape:
    """One shape of a drawing: its type, flags, properties (over the drawing's defaults), anchor,
    text and children."""

    def __init__(self, defaults=None):
        self.kind, self.flags, self.props = 0, 0, dict(defaults or {})
        self.anchor, self.child_anchor, self.text, self.children, self.client = None, None, None, [], False
        self.placeholder = False

    @property
    def filled(self):
        v = self.props.get(0x01BF)
        return True if v is None or not v & 0x100000 else bool(v & 0x10)

    @property
    def lined(self):
        v = self.props.get(0x01FF)
        return True if v is None or not v & 0x80000 else bool(v & 0x8)


def _art_props(data, b, e, inst):
    out = {}
    for k in range(min(inst, (e - b) // 6)):
        pid, val = struct.unpack_from("<HI", data, b + 6 * k)
        out[pid & 0x3FFF] = val
    return out


def _art_shapes(data, start, end, depth=0, defaults=None):
    """The shapes of a drawing's shape tree (groups hold their children), in drawing order."""
    out = []
    if depth > 16:
        return out
    for rtype, inst, ver, b, e in _art_records(data, start, end):
        if rtype in (0xF002, 0xF003):        # the drawing, a group's tree
            shapes = _art_shapes(data, b, e, depth + 1, defaults)
            if rtype == 0xF003 and shapes:
                # a group: its first shape holds the group's own record
                shapes[0].children = shapes[1:]
                out.append(shapes[0])
            else:
                out += shapes
        elif rtype == 0xF004:
            sh = _ArtShape(defaults)
            for t2, i2, v2, b2, e2 in _art_records(data, b, e):
                if t2 == 0xF00A and e2 - b2 >= 8:
                    sh.kind, sh.flags = i2, struct.unpack_from("<I", data, b2 + 4)[0]
                elif t2 == 0xF00B:
                    sh.props.update(_art_props(data, b2, e2, i2))
                elif t2 == 0xF010:
                    sh.anchor = (b2, e2)
                elif t2 == 0xF00F:
                    sh.child_anchor = (b2, e2)
                elif t2 == 0xF011:
                    sh.client = True
                    for t3, i3, v3, b3, e3 in _art_records(data, b2, e2):
                        if t3 == 0x0BC3:     # a slide placeholder's atom
                            sh.placeholder = True
                elif t2 == 0xF00D:
                    texts = []
                    for t3, i3, v3, b3, e3 in _art_records(data, b2, e2):
                        if t3 == 0x0FA0:
                            texts.append(data[b3:e3].decode("utf-16-le", "replace"))
                        elif t3 == 0x0FA8:
                            texts.append(data[b3:e3].decode("latin-1"))
                    sh.text = " ".join(texts)
            out.append(sh)
    return out


FSP_GROUP, FSP_PATRIARCH, FSP_DELETED, FSP_BACKGROUND = 0x1, 0x4, 0x8, 0x400
XLS_CONTROLS = {0x07: "button", 0x0B: "check box", 0x0C: "option button", 0x0E: "label", 0x10: "spinner",
                0x11: "scroll bar", 0x12: "list", 0x13: "group box", 0x14: "drop-down"}
XLS_SHAPES = (0x02, 0x03, 0x04, 0x06, 0x09, 0x1E)   # rectangle, oval, arc, text box, polygon, drawing


def _xls_stream(path):
    import olefile
    try:
        ole = olefile.OleFileIO(path)
    except Exception as e:
        raise fw.ExtractError("not a compound file (%s)" % e)
    try:
        names = ["/".join(e) for e in ole.listdir()]
        stream = next((n for n in names if n.lower() == "workbook"), None) or \
            next((n for n in names if n.lower() == "book"), None)
        if not stream:
            raise fw.ExtractError("no workbook stream")
        return ole.openstream(stream).read()
    except (OSError, ValueError) as e:
        raise fw.ExtractError("damaged compound file (%s)" % e)
    finally:
        ole.close()


def _biff_records(data, pos):
    """(type, body) of the BIFF records from pos, each drawing record joined with the
    continuations that follow it; stops at a damaged length."""
    while pos + 4 <= len(data):
        rtype, rlen = struct.unpack_from("<HH", data, pos)
        body = data[pos + 4:pos + 4 + rlen]
        if len(body) < rlen:
            return
        pos += 4 + rlen
        if rtype in (0x00EB, 0x00EC):
            while pos + 4 <= len(data) and struct.unpack_from("<H", data, pos)[0] == 0x003C:
                clen = struct.unpack_from("<H", data, pos + 2)[0]
                body += data[pos + 4:pos + 4 + clen]
                pos += 4 + clen
        yield rtype, body


class _XlsView:
    """What of an .xls sheet prints: hidden rows and columns (xlrd's) and its print area."""

    def __init__(self, path, index):
        self.hidden_rows, self.hidden_cols, self.areas = set(), set(), []
        try:
            import xlrd
            book = xlrd.open_workbook(path, formatting_info=True, logfile=open(os.devnull, "w"), on_demand=True)
            every = getattr(book, "_all_sheets_map", None) or list(range(book.nsheets))
            k = every[index] if index < len(every) else -1
            if k >= 0:
                sh = book.sheet_by_index(k)
                self.hidden_rows = {r + 1 for r, i in getattr(sh, "rowinfo_map", {}).items() if i.hidden}
                self.hidden_cols = {c + 1 for c, i in getattr(sh, "colinfo_map", {}).items() if i.hidden}
                for n in getattr(book, "name_obj_list", []):
                    if n.name.lower() == "print_area" and n.scope == k:
                        for _, r1, r2, c1, c2 in fw._xls_areas(n):
                            self.areas.append((r1 + 1, c1 + 1, r2, c2))
        except Exception:
            pass        # no view: every object counts

    prints = _SheetView.prints
    prints_span = _SheetView.prints_span


def xls_objects(path):
    """The active sheet's pictures, charts, shapes, groups and controls: its drawing's shapes
    paired in order with the sheet's object records (their kind and whether they print)."""
    data = _xls_stream(path)
    active = fw._active_index(path)
    sheets, blips, pos = [], [], 0
    for rtype, body in _biff_records(data, 0):
        if rtype == 0x0085 and len(body) >= 6:
            sheets.append((struct.unpack_from("<I", body, 0)[0], body[4] & 3, body[5], body))
        elif rtype == 0x00EB:
            blips = _blip_kinds(body, 0, len(body))
        elif rtype == 0x000A:
            break
    if not sheets:
        raise fw.ExtractError("no sheet records")
    offset, hidden, dt, rec = sheets[min(active, len(sheets) - 1)]
    biff8 = len(data) >= 6 and struct.unpack_from("<H", data, 4)[0] == 0x0600
    name = ""
    if len(rec) >= 8 and biff8:
        n, wide = rec[6], rec[7] & 1
        name = rec[8:8 + 2 * n].decode("utf-16-le", "replace") if wide else rec[8:8 + n].decode("latin-1")
    elif len(rec) >= 7:
        name = rec[7:7 + rec[6]].decode("latin-1")
    name = name or "sheet %d" % (min(active, len(sheets) - 1) + 1)
    if dt == 2:
        return [Obj("chart", name, "drawing")]
    if dt != 0:
        return []
    view = _XlsView(path, min(active, len(sheets) - 1))
    drawing, objs, depth = b"", [], 0
    for rtype, body in _biff_records(data, offset):
        if rtype == 0x0809:
            depth += 1
        elif rtype == 0x000A:
            depth -= 1
            if depth <= 0:
                break
        elif depth != 1:
            continue        # a chart's own records
        elif rtype == 0x00EC:
            drawing += body
        elif rtype == 0x005D and len(body) >= 22 and struct.unpack_from("<H", body, 0)[0] == 0x15:
            ot, oid, flags = struct.unpack_from("<HHH", body, 4)
            objs.append((ot, flags))
    # one object record a shape with client data, in the drawing's order
    shapes = []

    def flat(lst, group=None):
        for sh in lst:
            if sh.flags & FSP_PATRIARCH:
                flat(sh.children, group)
                continue
            if sh.client:
                shapes.append((sh, group))
            if sh.children:
                flat(sh.children, group or sh)
    flat(_art_shapes(drawing, 0, len(drawing)))
    out, groups = [], {}
    for (sh, group), (ot, flags) in zip(shapes, objs):
        owner = group or sh
        if not flags & 0x10 or flags & 0x100 or sh.flags & FSP_DELETED:
            continue        # not printed, or the program's own (a filter's arrow)
        where, box = name, None
        if owner.anchor and owner.anchor[1] - owner.anchor[0] >= 18:
            f = struct.unpack_from("<9H", drawing, owner.anchor[0])
            c1, r1, c2, r2 = f[1] + 1, f[3] + 1, f[5] + 1, f[7] + 1
            if (c1, f[2]) >= (c2, f[6]) or (r1, f[4]) >= (r2, f[8]):
                continue    # no width or no height: nothing shows
            if not view.prints_span(r1, c1, max(r1, r2), max(c1, c2)):
                continue
            where, box = "%s!%s%d" % (name, fw.col_name(c1), r1), [c1, r1, max(c1, c2) + 1, max(r1, r2) + 1]
        pib = sh.props.get(0x0104)
        if ot == 0x08 or (pib and ot not in XLS_CONTROLS):
            shows = "image" if pib and 0 < pib <= len(blips) and blips[pib - 1] in RASTER_BLIPS else "drawing"
            if group is None or shows == "image":
                out.append(Obj("picture", where, shows, None, "sheet" if box else None, box))
            else:
                groups.setdefault(id(group), [group, where, box])
        elif ot == 0x05:
            out.append(Obj("chart", where, "drawing", None, "sheet" if box else None, box))
        elif ot in XLS_CONTROLS:
            out.append(Obj("control", where, "drawing", None, "sheet" if box else None, box))
        elif ot in XLS_SHAPES and (sh.filled or sh.lined):
            if group is None:
                out.append(Obj("shape", where, "drawing", None, "sheet" if box else None, box))
            else:
                groups.setdefault(id(group), [group, where, box])
    for group, where, box in groups.values():
        out.append(Obj("group", where, "drawing", None, "sheet" if box else None, box))
    return out


PPT_LINES = (20, 32, 33, 34, 35, 36, 37, 38, 39, 40)     # a line, connectors
PPT_PICTURE_FRAME = 75
FSP_CONNECTOR = 0x100


def ppt_objects(path):
    """Each shown slide's pictures, shapes and groups, and its master's where the slide shows
    them, in the order the slide list gives them; placeholders (whose look is the master's) are
    left out. Returns them and the slide's size in points."""
    import olefile
    try:
        ole = olefile.OleFileIO(path)
    except Exception as e:
        raise fw.ExtractError("not a compound file (%s)" % e)
    try:
        if not ole.exists("PowerPoint Document") or not ole.exists("Current User"):
            raise fw.ExtractError("no PowerPoint Document stream")
        data = ole.openstream("PowerPoint Document").read()
        cu = ole.openstream("Current User").read()
    except (OSError, ValueError) as e:
        raise fw.ExtractError("damaged compound file (%s)" % e)
    finally:
        ole.close()
    if len(cu) < 20:
        raise fw.ExtractError("no current user record")
    persist, doc_ref = fw._persist_directory(data, struct.unpack_from("<I", cu, 16)[0])
    doc_off = persist.get(doc_ref) if doc_ref is not None else None
    if doc_off is None or doc_off + 8 > len(data) or struct.unpack_from("<H", data, doc_off + 2)[0] != fw.DOCUMENT:
        raise fw.ExtractError("no document container")
    length = struct.unpack_from("<I", data, doc_off + 4)[0]
    blips, defaults, refs, frame, masters = [], {}, [], None, {}
    for rtype, inst, ver, b, e in fw._records(data, doc_off + 8, min(len(data), doc_off + 8 + length)):
        if rtype == 0x03E9 and e - b >= 8:
            frame = [struct.unpack_from("<i", data, b)[0] / 8.0, struct.unpack_from("<i", data, b + 4)[0] / 8.0]
        elif rtype == 0x040B:
            blips = _blip_kinds(data, b, e)
            for t2, i2, v2, b2, e2 in _art_records(data, b, e):
                for t3, i3, v3, b3, e3 in (_art_records(data, b2, e2) if t2 == 0xF000 else ()):
                    if t3 == 0xF00B:
                        defaults = _art_props(data, b3, e3, i3)
        elif rtype == fw.SLWT and inst == 0:
            refs += [struct.unpack_from("<I", data, b2)[0] for t2, i2, v2, b2, e2 in fw._records(data, b, e)
                     if t2 == fw.SLIDE_PERSIST and e2 - b2 >= 4]
        elif rtype == fw.SLWT and inst == 1:
            for t2, i2, v2, b2, e2 in fw._records(data, b, e):
                if t2 == fw.SLIDE_PERSIST and e2 - b2 >= 16:
                    masters[struct.unpack_from("<I", data, b2 + 12)[0]] = struct.unpack_from("<I", data, b2)[0]
    out, page = [], 0
    for n, ref in enumerate(refs, 1):
        off = persist.get(ref)
        if off is None or off + 8 > len(data) or struct.unpack_from("<H", data, off + 2)[0] != fw.SLIDE:
            continue
        end = min(len(data), off + 8 + struct.unpack_from("<I", data, off + 4)[0])
        shapes, hidden, master = [], False, None
        for rtype, inst, ver, b, e in fw._records(data, off + 8, end):
            if rtype == fw.SS_INFO and e - b >= 12:
                hidden = bool(struct.unpack_from("<H", data, b + 10)[0] & 0x4)
            elif rtype == 0x03EF and e - b >= 22 and struct.unpack_from("<H", data, b + 20)[0] & 1:
                master = persist.get(masters.get(struct.unpack_from("<I", data, b + 12)[0]))
            elif rtype == 0x040C:
                shapes = _art_shapes(data, b, e, defaults=defaults)
        if hidden:
            continue
        page += 1
        where = "slide %d" % n

        def box_of(sh):
            if not sh.anchor:
                return None
            b, e = sh.anchor
            top, left, right, bottom = struct.unpack_from("<hhhh" if e - b < 16 else "<iiii", data, b)
            return [left / 8.0, top / 8.0, right / 8.0, bottom / 8.0]

        def arrowed(sh):
            return (sh.kind in PPT_LINES or sh.flags & FSP_CONNECTOR) and sh.lined and \
                bool(sh.props.get(0x01D0) or sh.props.get(0x01D1))

        def visit(sh, top):
            """Whether the shape draws; adds it (or, in a group, its raster pictures)."""
            if sh.flags & (FSP_DELETED | FSP_BACKGROUND) or sh.placeholder:
                return False
            if sh.flags & FSP_PATRIARCH:
                for c in sh.children:
                    visit(c, True)
                return False
            box = box_of(sh)
            if sh.kind in PPT_LINES or sh.flags & FSP_CONNECTOR:
                if top and box and arrowed(sh):
                    out.append(Obj("line", where, "drawing", page, "slide", box))
                return False
            if box and (box[2] <= box[0] or box[3] <= box[1]):
                return False
            if sh.children:
                drawn = False
                for c in sh.children:
                    drawn = visit(c, False) or drawn
                if drawn and top:
                    out.append(Obj("group", where, "drawing", page, "slide", box))
                elif top and box and any(arrowed(c) for c in _all_shapes(sh.children)):
                    out.append(Obj("line", where, "drawing", page, "slide", box))
                return drawn
            pib = sh.props.get(0x0104)
            if pib or sh.kind == PPT_PICTURE_FRAME:
                if not pib or not 0 < pib <= len(blips):
                    return False
                shows = "image" if blips[pib - 1] in RASTER_BLIPS else "drawing"
                if shows == "image" or top:
                    out.append(Obj("picture", where, shows, page, "slide", box))
                return shows != "image"
            if not (sh.filled or sh.lined):
                return False
            if box and min(box[2] - box[0], box[3] - box[1]) < RULE_PT:
                return False
            if top:
                out.append(Obj("shape", where, "drawing", page, "slide", box, fw.tokens(sh.text or "")))
            return True
        for sh in shapes:
            visit(sh, True)
        # the master's own shapes print on the slide too, where the slide shows them
        if master is not None and master + 8 <= len(data):
            mend = min(len(data), master + 8 + struct.unpack_from("<I", data, master + 4)[0])
            for rtype, inst, ver, b, e in fw._records(data, master + 8, mend):
                if rtype == 0x040C:
                    where = "slide %d (master)" % n
                    for sh in _art_shapes(data, b, e, defaults=defaults):
                        visit(sh, True)
    return out, frame


def _all_shapes(shapes):
    for sh in shapes:
        yield sh
        yield from _all_shapes(sh.children)


# ----------------------------------------------------------------------------- .pptx

EMU_PT = 12700.0


def _xfrm_box(el):
    xfrm = None
    for child in el:
        if _ns(child)[1] in ("spPr", "grpSpPr", "xfrm"):
            xfrm = child if _ns(child)[1] == "xfrm" else child.find("{%s}xfrm" % A)
            break
    if xfrm is None:
        return None
    off, ext = xfrm.find("{%s}off" % A), xfrm.find("{%s}ext" % A)
    try:
        x, y = int(off.get("x")), int(off.get("y"))
        return [x / EMU_PT, y / EMU_PT, (x + int(ext.get("cx"))) / EMU_PT, (y + int(ext.get("cy"))) / EMU_PT]
    except (AttributeError, TypeError, ValueError):
        return None


def _pptx_tree(z, part, where, scope, out, backgrounds, placeholders=True, shapes=True):
    root = fw._xml(z, part)
    if root is None:
        return None
    rels = fw._rels(z, part)
    tree = root.find("{%s}cSld/{%s}spTree" % (P, P))
    bg = root.find("{%s}cSld/{%s}bg" % (P, P))
    # the first of the slide, its layout and its master that has a background shows it
    if bg is not None and not backgrounds:
        backgrounds.append(where)
        blip = bg.find(".//{%s}blip" % A)
        rid = blip.get("{%s}embed" % R) if blip is not None else None
        if rid in rels:
            out.append(Obj("picture", where + " background", _picture_shows(rels[rid][1]), scope))

    def visit(el, top):
        ns, local = _ns(el)
        if local == "AlternateContent":
            choice = el.find("{%s}Choice" % MC)
            drawn = False
            for child in (choice if choice is not None else []):
                drawn = visit(child, top) or drawn
            return drawn
        nv = next((c for c in el if _ns(c)[1].startswith("nv")), None)
        c_nv = next((c for c in nv if _ns(c)[1] == "cNvPr"), None) if nv is not None else None
        if c_nv is not None and c_nv.get("hidden") in ("1", "true"):
            return False
        ph = nv.find("{%s}nvPr/{%s}ph" % (P, P)) if nv is not None else None
        if ph is not None and not placeholders:
            return False
        box = _xfrm_box(el)
        if local == "pic":
            blip = el.find(".//{%s}blip" % A)
            rid = blip.get("{%s}embed" % R) if blip is not None else None
            if rid in rels:
                shows = _picture_shows(rels[rid][1])
                if shows == "image" or top:
                    out.append(Obj("picture", where, shows, scope, "slide", box))
                return shows != "image"
            return False
        if local == "graphicFrame":
            data = el.find("{%s}graphic/{%s}graphicData" % (A, A))
            if data is None:
                return False
            chart = data.find("{%s}chart" % C)
            if chart is not None and chart.get("{%s}id" % R) in rels:
                out.append(Obj("chart", where, "drawing", scope, "slide", box,
                               _chart_words(z, rels[chart.get("{%s}id" % R)][1])))
            elif any(_ns(d)[0].endswith("/diagram") for d in data):
                out.append(Obj("diagram", where, "drawing", scope, "slide", box))
            else:
                ole = data.find(".//{%s}oleObj" % P)
                blip = ole.find(".//{%s}blip" % A) if ole is not None else None
                rid = blip.get("{%s}embed" % R) if blip is not None else None
                if rid in rels:
                    out.append(Obj("picture", where, _picture_shows(rels[rid][1]), scope, "slide", box))
            return False
        if local == "cxnSp" or (local == "sp" and _is_line_geometry(el.find("{%s}spPr" % P))):
            if top and box and _has_arrowhead(el.find("{%s}spPr" % P)):
                out.append(Obj("line", where, "drawing", scope, "slide", box))
            return False
        if local == "sp":
            sppr = el.find("{%s}spPr" % P)
            blip = sppr.find("{%s}blipFill/{%s}blip" % (A, A)) if sppr is not None else None
            if blip is not None and blip.get("{%s}embed" % R) in rels:
                out.append(Obj("picture", where, _picture_shows(rels[blip.get("{%s}embed" % R)][1]), scope, "slide", box))
                return False
            visible = _dml_visible(sppr, el.find("{%s}style" % P)) and not _is_line_geometry(sppr)
            body = el.find("{%s}txBody" % P)
            if visible and top:
                out.append(Obj("shape", where, "drawing", scope, "slide", box, _text_words(body) if body is not None else None))
            return visible
        if local == "grpSp":
            drawn = False
            for child in el:
                if _ns(child)[1] in ("sp", "pic", "grpSp", "graphicFrame", "AlternateContent"):
                    drawn = visit(child, False) or drawn
            if drawn and top:
                out.append(Obj("group", where, "drawing", scope, "slide", box))
            return drawn
        return False

    for child in (tree if tree is not None and shapes else []):
        visit(child, True)
    return root


def _has_arrowhead(sppr):
    """Whether a line's outline ends in an arrowhead (a filled paint that joins what it meets)."""
    ln = sppr.find("{%s}ln" % A) if sppr is not None else None
    return ln is not None and any((ln.find("{%s}%s" % (A, end)) is not None and
                                   ln.find("{%s}%s" % (A, end)).get("type", "none") != "none")
                                  for end in ("headEnd", "tailEnd"))


def pptx_objects(path):
    z = fw._open_zip(path)
    with z:
        main = fw._main_part(z, "ppt/presentation.xml")
        pres = fw._xml(z, main)
        if pres is None:
            raise fw.ExtractError("no presentation part")
        rels = fw._rels(z, main)
        out = []
        lst = pres.find("{%s}sldIdLst" % P)
        page = 0
        for n, sld in enumerate(lst if lst is not None else [], 1):
            rid = sld.get("{%s}id" % R)
            if rid not in rels:
                continue
            part = rels[rid][1]
            root = fw._xml(z, part)
            if root is None or root.get("show") in ("0", "false"):
                continue
            page += 1
            where = "slide %d" % n
            backgrounds = []
            _pptx_tree(z, part, where, page, out, backgrounds)
            # the layout's and master's own objects show on the slide too
            show = root.get("showMasterSp") not in ("0", "false")
            layout = next((t for k, t in fw._rels(z, part).values() if k == "slideLayout"), None)
            if layout:
                lroot = _pptx_tree(z, layout, where + " (layout)", page, out, backgrounds, placeholders=False,
                                   shapes=show)
                show = show and (lroot is None or lroot.get("showMasterSp") not in ("0", "false"))
                master = next((t for k, t in fw._rels(z, layout).values() if k == "slideMaster"), None)
                if master:
                    _pptx_tree(z, master, where + " (master)", page, out, backgrounds, placeholders=False,
                               shapes=show)
        return out


def slide_frame(path):
    """A presentation's slide width and height in points (None when it says none)."""
    if os.path.splitext(path)[1].lower() == ".ppt":
        try:
            return ppt_objects(path)[1]
        except (fw.ExtractError, struct.error):
            return None
    if os.path.splitext(path)[1].lower() != ".pptx":
        return None
    z = fw._open_zip(path)
    with z:
        pres = fw._xml(z, fw._main_part(z, "ppt/presentation.xml"))
        size = pres.find("{%s}sldSz" % P) if pres is not None else None
        try:
            return [int(size.get("cx")) / EMU_PT, int(size.get("cy")) / EMU_PT]
        except (AttributeError, TypeError, ValueError):
            return None


EXTRACTORS = {".docx": docx_objects, ".xlsx": xlsx_objects, ".xls": xls_objects, ".pptx": pptx_objects,
              ".ppt": lambda path: ppt_objects(path)[0]}


def file_objects(path, pages=None):
    ext = os.path.splitext(path)[1].lower()
    if ext not in EXTRACTORS:
        return None
    if ext == ".docx":
        return docx_objects(path, pages)
    try:
        return EXTRACTORS[ext](path)
    except struct.error as e:
        raise fw.ExtractError("a drawing record runs past its stream (%s)" % e)


# ----------------------------------------------------------------------------- our print

QPDF = "/usr/bin/qpdf"
PDFIMAGES = "/usr/bin/pdfimages"


def _ref(v):
    return v if isinstance(v, str) and v.endswith(" R") else None


class _Pdf:
    def __init__(self, objects):
        self.objects = objects

    def get(self, v):
        seen = 0
        while _ref(v) and seen < 32:
            o = self.objects.get("obj:" + v)
            if o is None:
                return None
            v = o.get("value", o.get("stream"))
            seen += 1
        return v

    def stream(self, v):
        """(dict, bytes) of a stream object, or (None, None)."""
        o = self.objects.get("obj:" + v) if _ref(v) else None
        if not o or "stream" not in o:
            return None, None
        s = o["stream"]
        try:
            return s.get("dict", {}), base64.b64decode(s.get("data") or "")
        except ValueError:
            return s.get("dict", {}), b""


_TOKEN = re.compile(rb"\s*(?:%[^\r\n]*|(<<|>>|\[|\]|\{|\})|(/[^\s/\[\]()<>{}%]*)|(\()|(<[0-9A-Fa-f\s]*>)|"
                    rb"([-+]?(?:\d+\.?\d*|\.\d+))|([^\s/\[\]()<>{}%]+))")


def _tokens(data):
    """(kind, value) of a content stream: 'n' numbers, 'name', 'str', 'op', '[' ']' '<<' '>>'."""
    pos, end = 0, len(data)
    while pos < end:
        m = _TOKEN.match(data, pos)
        if not m or m.end() == pos:
            pos += 1
            continue
        pos = m.end()
        if m.group(1):
            yield m.group(1).decode(), None
        elif m.group(2):
            yield "name", m.group(2).decode("latin-1")
        elif m.group(3):
            depth, i = 1, pos
            while i < end and depth:
                ch = data[i]
                if ch == 0x5C:
                    i += 2
                    continue
                depth += 1 if ch == 0x28 else -1 if ch == 0x29 else 0
                i += 1
            pos = i
            yield "str", None
        elif m.group(4):
            yield "str", None
        elif m.group(5):
            try:
                yield "n", float(m.group(5))
            except ValueError:
                yield "n", 0.0
        elif m.group(6):
            op = m.group(6).decode("latin-1")
            if op == "ID":
                # inline image data up to EI
                k = data.find(b"EI", pos)
                while k != -1 and not (k + 2 >= end or data[k + 2:k + 3].isspace()):
                    k = data.find(b"EI", k + 2)
                pos = end if k == -1 else k + 2
                yield "op", "EI"
            else:
                yield "op", op


def _mul(a, b):
    return [a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
            a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]]


def _apply(m, x, y):
    return x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5]


def _box_of(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return [min(xs), min(ys), max(xs), max(ys)]


class _Painter:
    """Reads a page's content into paint records: [kind, box, white] with kind "image", "fill"
    or "stroke" and box in the page's points."""

    def __init__(self, pdf):
        self.pdf = pdf
        self.records = []
        self.depth = 0

    def run(self, data, resources, ctm):
        if self.depth > 8:
            return
        self.depth += 1
        res = self.pdf.get(resources) or {}
        xobjects = self.pdf.get(res.get("/XObject")) or {}
        patterns = self.pdf.get(res.get("/Pattern")) or {}
        stack, operands = [], []
        path, clip = [], None
        fill_white, stroke_width = False, 1.0
        fill_pattern = None
        text_line = text_at = [1, 0, 0, 1, 0, 0]
        for kind, value in _tokens(data):
            if kind != "op":
                operands.append(value if kind in ("n", "name") else None)
                if len(operands) > 64:
                    operands = operands[-64:]
                continue
            op, nums = value, [v for v in operands if isinstance(v, float)]
            names = [v for v in operands if isinstance(v, str)]
            operands = []
            if op == "q":
                stack.append((ctm, clip, fill_white, stroke_width, fill_pattern))
            elif op == "Q":
                if stack:
                    ctm, clip, fill_white, stroke_width, fill_pattern = stack.pop()
            elif op == "cm" and len(nums) >= 6:
                ctm = _mul(nums[-6:], ctm)
            elif op in ("m", "l") and len(nums) >= 2:
                path.append(_apply(ctm, nums[-2], nums[-1]))
            elif op in ("c", "v", "y") and len(nums) >= 4:
                for i in range(0, len(nums) - 1, 2):
                    path.append(_apply(ctm, nums[i], nums[i + 1]))
            elif op == "re" and len(nums) >= 4:
                x, y, w, h = nums[-4:]
                path += [_apply(ctm, x, y), _apply(ctm, x + w, y), _apply(ctm, x, y + h), _apply(ctm, x + w, y + h)]
            elif op in ("W", "W*"):
                if path:
                    clip = _box_of(path)
            elif op == "n":
                path = []
            elif op in ("S", "s", "f", "F", "f*", "B", "B*", "b", "b*"):
                if path:
                    box = _box_of(path)
                    if op in ("S", "s"):
                        half = stroke_width * (abs(ctm[0]) + abs(ctm[3])) / 4
                        box = [box[0] - half, box[1] - half, box[2] + half, box[3] + half]
                        self.records.append(["stroke", box, False])
                    else:
                        if fill_pattern:
                            self._pattern(patterns, fill_pattern, box)
                        self.records.append(["fill", box, fill_white and op in ("f", "F", "f*")])
                path = []
            elif op == "sh":
                if clip:
                    self.records.append(["fill", clip, False])
            elif op in ("g", "rg", "k"):
                fill_pattern = None
                fill_white = (len(nums) == 1 and nums[0] >= 0.99) or (len(nums) == 3 and min(nums) >= 0.99) or \
                    (len(nums) == 4 and max(nums) <= 0.01)
            elif op in ("sc", "scn"):
                fill_pattern = names[-1] if names else None
                fill_white = not fill_pattern and bool(nums) and min(nums) >= 0.99 and len(nums) != 4
            elif op == "w" and nums:
                stroke_width = nums[-1]
            elif op == "EI":
                self.records.append(["image", _box_of([_apply(ctm, x, y) for x in (0, 1) for y in (0, 1)]), False])
            elif op == "BT":
                text_line = text_at = [1, 0, 0, 1, 0, 0]
            elif op == "Tm" and len(nums) >= 6:
                text_line = text_at = nums[-6:]
            elif op in ("Td", "TD") and len(nums) >= 2:
                text_line = text_at = _mul([1, 0, 0, 1, nums[-2], nums[-1]], text_line)
            elif op in ("Tj", "TJ", "'", '"'):
                # where a run of text starts: the ink of a picture drawn only as words
                x, y = _apply(_mul(text_at, ctm), 0, 0)
                self.records.append(["text", [x, y, x, y], False])
            elif op == "Do" and names:
                self._xobject(xobjects.get(names[-1]), ctm)
        self.depth -= 1

    def _xobject(self, ref, ctm):
        d, data = self.pdf.stream(ref) if ref else (None, None)
        if d is None:
            return
        sub = d.get("/Subtype")
        if sub == "/Image":
            self.records.append(["image", _box_of([_apply(ctm, x, y) for x in (0, 1) for y in (0, 1)]), False])
        elif sub == "/Form":
            m = d.get("/Matrix") or [1, 0, 0, 1, 0, 0]
            try:
                m = [float(v) for v in m]
            except (TypeError, ValueError):
                m = [1, 0, 0, 1, 0, 0]
            self.run(data, d.get("/Resources"), _mul(m, ctm))

    def _pattern(self, patterns, name, box):
        d, data = self.pdf.stream(patterns.get(name)) if patterns.get(name) else (None, None)
        if d is None:
            return
        inner = _Painter(self.pdf)
        inner.depth = self.depth + 1
        inner.run(data, d.get("/Resources"), [1, 0, 0, 1, 0, 0])
        if any(r[0] == "image" for r in inner.records):
            self.records.append(["image", box, False])


def _near(a, b, pad):
    return a[0] - pad <= b[2] and b[0] - pad <= a[2] and a[1] - pad <= b[3] and b[1] - pad <= a[3]


def cluster_ids(boxes, pad=TOUCH_PT):
    """For each box, the index of a box of its group (boxes that touch within pad are one)."""
    order = sorted(range(len(boxes)), key=lambda i: boxes[i][0])
    parent = list(range(len(boxes)))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i
    active = []
    for i in order:
        b = boxes[i]
        active = [j for j in active if boxes[j][2] + pad >= b[0]]
        for j in active:
            if _near(b, boxes[j], pad):
                parent[find(i)] = find(j)
        active.append(i)
    return [find(i) for i in range(len(boxes))]


def clusters(boxes, pad=TOUCH_PT):
    """Groups of boxes that touch (within pad), as their joined boxes."""
    ids = cluster_ids(boxes, pad)
    groups = {}
    for i in range(len(boxes)):
        g = groups.setdefault(ids[i], list(boxes[i]))
        b = boxes[i]
        g[0], g[1], g[2], g[3] = min(g[0], b[0]), min(g[1], b[1]), max(g[2], b[2]), max(g[3], b[3])
    return list(groups.values())


def page_drawings(records, page_box):
    """The drawings of one page's paint records: clusters of paints that are neither rules nor
    white fills nor of the page's size, nor the frames of images."""
    width, height = page_box[2] - page_box[0], page_box[3] - page_box[1]
    images = [r[1] for r in records if r[0] == "image"]
    boxes = []
    for kind, box, white in records:
        if kind == "image":
            continue
        w, h = box[2] - box[0], box[3] - box[1]
        if w < RULE_PT or h < RULE_PT:
            continue
        if w >= 0.9 * width and h >= 0.9 * height:
            continue
        # a picture's frame: its outline round the image's edges
        if any(max(abs(box[k] - im[k]) for k in range(4)) <= 4 for im in images):
            continue
        boxes.append(box)
    return clusters(boxes)


def print_records(pdf_path, timeout=120):
    """[{"images": n, "drawings": n}] a page of our PDF; raises RuntimeError when the tools
    cannot read it."""
    try:
        out = subprocess.run([QPDF, "--json=2", "--json-stream-data=inline", "--decode-level=generalized", pdf_path],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise RuntimeError("%s timed out" % QPDF)
    if out.returncode not in (0, 3):
        raise RuntimeError("%s cannot read the print (%s)" % (QPDF, out.stderr.decode("utf-8", "replace").strip()[:120]))
    doc = json.loads(out.stdout.decode("utf-8", "replace"))
    # qpdf's JSON keeps the file's objects under its own name.
    objects = doc.get("qpdf", [{}, {}])[1]
    pdf = _Pdf(objects)
    pages = []
    for page in doc.get("pages", []):
        pobj = pdf.get(page.get("object")) or {}
        box = pobj.get("/MediaBox")
        parent = pobj
        res = pobj.get("/Resources")
        seen = 0
        while (box is None or res is None) and parent and seen < 32:
            parent = pdf.get(parent.get("/Parent")) if parent.get("/Parent") else None
            if parent:
                box = box or parent.get("/MediaBox")
                res = res or parent.get("/Resources")
            seen += 1
        try:
            box = [float(v) for v in (box or [0, 0, 612, 792])]
        except (TypeError, ValueError):
            box = [0, 0, 612, 792]
        data = b""
        for ref in page.get("contents", []):
            _, chunk = pdf.stream(ref)
            data += (chunk or b"") + b"\n"
        painter = _Painter(pdf)
        painter.run(data, res, [1, 0, 0, 1, 0, 0])
        # the boxes measured from the page's top left, as the file places its objects
        def down(b):
            return [round(b[0] - box[0], 1), round(box[3] - b[3], 1), round(b[2] - box[0], 1), round(box[3] - b[1], 1)]
        drawn = page_drawings(painter.records, box)
        width, height = box[2] - box[0], box[3] - box[1]
        ink = clusters([r[1] for r in painter.records if r[0] in ("text", "stroke") or (
            r[0] == "fill" and not r[2] and not (r[1][2] - r[1][0] >= 0.9 * width and r[1][3] - r[1][1] >= 0.9 * height))])
        pages.append({"drawings": drawn, "images_drawn": sum(1 for r in painter.records if r[0] == "image"),
                      "boxes": [down(b) for b in drawn] + [down(r[1]) for r in painter.records if r[0] == "image"],
                      "ink": [down(b) for b in ink], "size": [width, height]})
    # the images each page draws, as pdfimages lists them (masks left out)
    try:
        listing = subprocess.run([PDFIMAGES, "-list", pdf_path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 timeout=timeout).stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        raise RuntimeError("pdfimages timed out")
    counts = {}
    for line in listing.splitlines()[2:]:
        cols = line.split()
        if len(cols) > 2 and cols[0].isdigit() and cols[2] == "image":
            counts[int(cols[0])] = counts.get(int(cols[0]), 0) + 1
    for i, p in enumerate(pages, 1):
        # pdfimages does not list the images of a tiling pattern's cell (a tiled background)
        p["images"] = max(counts.get(i, 0), p.pop("images_drawn"))
        p["drawings"] = len(p["drawings"])
    return pages


# ----------------------------------------------------------------------------- comparison

def _expected_clusters(objs, companions=()):
    """The drawings objects make, each as (its objects, its box or None, its key): those that
    overlap where the file places them are one. companions: objects told by their own words that
    print, whose paints join those of the objects they touch (a box an arrow runs into) though
    they are not counted themselves."""
    out = [([o], None, None) for o in objs if o.key is None or o.box is None]
    placed = {}
    for o in objs:
        if o.key is not None and o.box is not None:
            placed.setdefault(o.key, ([], []))[0].append(o)
    for o in companions:
        if o.key in placed and o.box is not None:
            placed[o.key][1].append(o)
    for key, (group, joined) in placed.items():
        # outlines reach past a shape's box: boxes nearer than that touch in the print ("sheet"
        # boxes are cells: only those that share one)
        boxes = [list(map(float, o.box)) for o in group + joined]
        ids = cluster_ids(boxes, pad=3.0 if key != "sheet" else -0.01)
        members = {}
        for i, o in enumerate(group):
            members.setdefault(ids[i], []).append(o)
        for root, these in members.items():
            lst = [boxes[i] for i in range(len(boxes)) if ids[i] == root]
            out.append((these, [min(b[0] for b in lst), min(b[1] for b in lst), max(b[2] for b in lst),
                                max(b[3] for b in lst)], key))
    return out


def _expected_drawings(objs, companions=()):
    """How many drawings objects make (see _expected_clusters)."""
    return len(_expected_clusters(objs, companions))


def _covered(box, prints):
    """The share of box that the print's boxes cover (their overlaps each counted, up to 1)."""
    area = max((box[2] - box[0]) * (box[3] - box[1]), 1e-6)
    inter = 0.0
    for b in prints:
        w, h = min(box[2], b[2]) - max(box[0], b[0]), min(box[3], b[3]) - max(box[1], b[1])
        if w > 0 and h > 0:
            inter += w * h
    return min(1.0, inter / area)


class Outcome:
    """A file's objects against its print: per kind, held and missing; where the missing ones
    stand."""

    def __init__(self):
        self.held = {}
        self.missing = {}
        self.where = []          # (kind, where, why)

    def hold(self, kind):
        self.held[kind] = self.held.get(kind, 0) + 1

    def miss(self, kind, where, why):
        self.missing[kind] = self.missing.get(kind, 0) + 1
        self.where.append((kind, where, why))

    @property
    def total(self):
        return sum(self.held.values())

    @property
    def lost(self):
        return sum(self.missing.values())

    def kinds_text(self, counts):
        return ", ".join("%s %d" % (k, counts[k]) for k in KINDS if counts.get(k))


def compare(objs, pages, pdf_text, frame=None, pdf_raw=""):
    """objs: the file's objects; pages: print_records() of our print (None: not printed);
    pdf_text: its text, pdf_raw its text in drawing order (where a word broken at a line's end
    hyphen stays broken, as a file may keep it); frame: a slide's width and height in points (a presentation's), by which
    the objects' boxes are laid on their pages' drawings to tell which are missing. Returns an
    Outcome."""
    result = Outcome()
    # lines are not counted: those with an arrowhead join the clusters of what they run into
    lines = [o for o in objs if o.kind == "line"]
    objs = [o for o in objs if o.kind != "line"]
    for o in objs:
        result.hold(o.kind)
    if pages is None:
        for o in objs:
            result.miss(o.kind, o.where, "not printed")
        return result
    have = fw.pdf_words(pdf_text or "")
    for w, n in (fw.pdf_words(pdf_raw).items() if pdf_raw else ()):
        have[w] = max(n, have.get(w, 0))
    # a form field's check box prints as a box character
    marks = sum((pdf_text or "").count(ch) for ch in MARKS)
    found = []
    told = {}
    for o in lines:
        told.setdefault(o.scope, []).append(o)

    def inked(o):
        """A vector picture on a slide whose place holds ink: one drawn as words and rules, which
        make no drawing of their own."""
        p = pages[o.scope - 1] if o.scope is not None and o.scope - 1 < len(pages) else {}
        if not (frame and o.box and o.key == "slide" and p.get("ink") and p.get("size") and min(frame) > 0):
            return False
        sx, sy = p["size"][0] / frame[0], p["size"][1] / frame[1]
        b = [o.box[0] * sx, o.box[1] * sy, o.box[2] * sx, o.box[3] * sy]
        return any(i[0] <= b[2] and b[0] <= i[2] and i[1] <= b[3] and b[1] <= i[3] for i in p["ink"])
    for o in objs:
        if o.kind == "picture" and o.shows == "drawing" and inked(o):
            told.setdefault(o.scope, []).append(o)
            continue
        if o.words and o.kind in ("chart", "shape", "control"):
            # an object with words of its own is told by them: touching objects print as one
            # drawing, so a count of drawings cannot tell them apart
            lacking = sum(1 for w in o.words if have.get(w, 0) <= 0)
            if lacking > WORDS_MISSING * len(o.words):
                result.miss(o.kind, o.where, "%d of its %d words are not in the print" % (lacking, len(o.words)))
            elif o.shows != "image":
                told.setdefault(o.scope, []).append(o)
            continue
        if o.shows == "mark":
            if marks:
                marks -= 1
                continue
            o = Obj(o.kind, o.where, "drawing", o.scope, o.key, o.box)
        found.append(o)
    scopes = {}
    for o in found:
        scopes.setdefault(o.scope, []).append(o)
    for scope, group in sorted(scopes.items(), key=lambda kv: (kv[0] is not None, kv[0] or 0)):
        if scope is None:
            images = sum(p["images"] for p in pages)
            drawings = sum(p["drawings"] for p in pages)
            label = "the print"
        else:
            p = pages[scope - 1] if scope - 1 < len(pages) else {"images": 0, "drawings": 0}
            images, drawings = p["images"], p["drawings"]
            label = "page %d" % scope
        rasters = [o for o in group if o.shows == "image"]
        others = [o for o in group if o.shows != "image"]
        short = max(0, len(rasters) - images)
        for o in rasters[len(rasters) - short:]:
            result.miss(o.kind, o.where, "%s draws %d images for %d raster pictures" % (label, images, len(rasters)))
        spare = max(0, images - len(rasters))
        expected = _expected_clusters(others, told.get(scope, ()))
        need = len(expected)
        lacking = max(0, need - drawings - spare)
        if lacking:
            # which ones: on a slide those where the print draws least, else the scope's last
            order = list(range(len(expected)))[::-1]
            p = pages[scope - 1] if scope is not None and scope - 1 < len(pages) else {}
            if frame and p.get("size") and p.get("boxes") is not None and frame[0] > 0 and frame[1] > 0:
                sx, sy = p["size"][0] / frame[0], p["size"][1] / frame[1]

                def share(i):
                    b = expected[i][1]
                    if b is None or expected[i][2] != "slide":
                        return 0.0
                    return _covered([b[0] * sx, b[1] * sy, b[2] * sx, b[3] * sy], p["boxes"])
                order.sort(key=share)
            for i in order[:lacking]:
                o = expected[i][0][0]
                result.miss(o.kind, o.where, "%s holds %d drawings%s for %d objects" % (
                    label, drawings, (" and %d spare images" % spare) if spare else "", need))
    return result


# ----------------------------------------------------------------------------- the harness's rows

OBJECT_COLUMNS = ["file", "format", "status", "exit", "objects_file", "objects_missing", "held", "missing_kinds",
                  "missing_where", "told"]


def object_row(row, outcome, told):
    """The object check's columns of a word check row."""
    row["objects_file"] = outcome.total
    row["objects_missing"] = outcome.lost
    row["held"] = outcome.kinds_text(outcome.held)
    row["missing_kinds"] = outcome.kinds_text(outcome.missing)
    row["missing_where"] = "; ".join("%s at %s (%s)" % w for w in outcome.where[:12]) + (
        "; ..." if len(outcome.where) > 12 else "")
    row["told"] = "yes" if told else ""


def write_report(rows, out_dir, title, ours_line):
    """objects.tsv and objects-report.txt of the word check's rows; returns the summary lines."""
    rows = [r for r in rows if r.get("objects_file") not in (None, "")]
    lost = [r for r in rows if r["objects_missing"]]
    lost.sort(key=lambda r: (r["told"] == "yes", -r["objects_missing"], r["file"]))
    with open(os.path.join(out_dir, "objects.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(OBJECT_COLUMNS) + "\n")
        for r in sorted(rows, key=lambda r: r["file"]):
            f.write("\t".join(str(r.get(c, "")).replace("\t", " ").replace("\n", " ") for c in OBJECT_COLUMNS) + "\n")
    by_kind = {}
    for r in lost:
        for part in r["missing_kinds"].split(", "):
            kind, _, n = part.rpartition(" ")
            entry = by_kind.setdefault(kind, [0, 0, 0])
            entry[0] += 1
            entry[1] += int(n)
            entry[2] += 0 if r["told"] == "yes" else 1
    held = {}
    for r in rows:
        for part in (r["held"].split(", ") if r["held"] else []):
            kind, _, n = part.rpartition(" ")
            held.setdefault(kind, [0, 0])
            held[kind][0] += 1
            held[kind][1] += int(n)
    summary = []
    with open(os.path.join(out_dir, "objects-report.txt"), "w", encoding="utf-8") as f:
        f.write("Object conservation: %s\n%s\n\n" % (title, ours_line))
        f.write("%-8s %12s %8s %16s %8s %18s\n" % ("kind", "files with", "objects", "files missing", "missing",
                                                    "of them untold"))
        for kind in KINDS:
            if kind not in held:
                continue
            e = by_kind.get(kind, [0, 0, 0])
            line = "%-8s %12d %8d %16d %8d %18d" % (kind, held[kind][0], held[kind][1], e[0], e[1], e[2])
            f.write(line + "\n")
            summary.append(line)
        untold = [r for r in lost if r["told"] != "yes"]
        f.write("\nFiles whose print holds fewer objects than the file, worst first; those whose print ended"
                " with status 1 (what it left out named on standard error) last:\n")
        for r in lost:
            f.write("\n%4d of %-4d %-5s exit %-3s %s\n" % (r["objects_missing"], r["objects_file"], r["format"],
                                                         r["exit"], r["file"]))
            f.write("       file: %s\n       missing: %s\n       where: %s\n" % (
                r["held"], r["missing_kinds"], r["missing_where"][:900]))
        summary.append("files with objects missing: %d (untold: %d)" % (len(lost), len(untold)))
    return summary


def main():
    """--extract FILE [PAGES]: the file's objects as JSON; --print PDF: the print's records."""
    if len(sys.argv) >= 3 and sys.argv[1] == "--extract":
        pages = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else None
        try:
            objs = file_objects(sys.argv[2], pages)
        except fw.ExtractError as e:
            print(json.dumps({"error": str(e)}))
            return 0
        frame = slide_frame(sys.argv[2]) if objs else None
        print(json.dumps({"objects": None if objs is None else [o.as_list() for o in objs], "frame": frame}))
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "--print":
        try:
            print(json.dumps({"pages": print_records(sys.argv[2])}))
        except (RuntimeError, ValueError, OSError) as e:
            print(json.dumps({"error": str(e)}))
        return 0
    print("usage: fidelity_objects.py --extract FILE [PAGES] | --print PDF", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
