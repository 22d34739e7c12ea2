#!/usr/bin/python3
"""The parts a file holds, counted from its package or its records, for the round trip
(tools/fidelity.sh --round-trip): what a save must write back. Each counter yields a dict of
kind -> list of items (a count is a list of equal items), so that two files compare as multisets:
an item of the original's that the saved file lacks is a loss.

  .docx  pictures (a:blip, v:imagedata naming a picture the package has, or a link), charts (each by its plot types and axis kinds), tables,
         foot- and endnotes (by their references), comments, headers and footers that hold text
         or a drawing, the styles the
         text uses (by name), links (every external relationship: its kind, target and mode;
         hyperlinks to bookmarks); the alternate content's fallback copy is not counted
  .xlsx  sheets (counted: a workbook renames a sheet whose name its formulas cannot hold),
         defined names, charts, pictures, comments, tables, hyperlinks, links (external
         relationships), the named cell styles
  .xls   sheets, defined names, charts (plot types and axes from the chart records), pictures
         (the drawings' shapes that show one),
         comments, hyperlinks, links (external workbooks), the named styles
  .pptx  slides, masters, layouts, the notes that hold text, pictures, charts, tables, comments,
         media, links (external relationships; hyperlinks)
  .ppt   slides, masters, notes (the document's slide lists), pictures (shapes filled with a
         picture), hyperlinks, linked objects and media
  .rtf   pictures, table rows, notes, comments, hyperlinks, styles
  .html  pictures, tables, links (the targets of a href)
  .csv   cells that hold something
  .txt   nothing (the words say it all)

  /usr/bin/python3 tools/fidelity_parts.py --count FILE     JSON: {"parts": {...}} or {"error": ...}
  /usr/bin/python3 tools/fidelity_parts.py --peer FILE      JSON: the Python peers' verdicts
"""

import collections
import csv
import io
import json
import os
import posixpath
import re
import struct
import sys
import zipfile

import fidelity_words

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
V = "urn:schemas-microsoft-com:vml"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"

# Chart plot elements and axis elements of a c:plotArea.
PLOTS = ("areaChart", "area3DChart", "lineChart", "line3DChart", "stockChart", "radarChart", "scatterChart",
         "pieChart", "pie3DChart", "doughnutChart", "barChart", "bar3DChart", "ofPieChart", "surfaceChart",
         "surface3DChart", "bubbleChart")
AXES = ("valAx", "catAx", "dateAx", "serAx")


class CountError(Exception):
    pass


# ----------------------------------------------------------------------------- packages

def _parse(data):
    from lxml import etree
    parser = etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=True, recover=True)
    try:
        return etree.fromstring(data, parser)
    except etree.XMLSyntaxError:
        return None


class Package:
    """A zip package: its parts by name, each part's relationships."""

    def __init__(self, path):
        try:
            self.z = fidelity_words.open_package(path)
        except (zipfile.BadZipFile, OSError, ValueError) as e:
            raise CountError("not a readable package (%s)" % e)
        self.names = {i.filename for i in self.z.infolist()}
        self._xml = {}

    def read(self, name):
        try:
            return self.z.read(name)
        except (KeyError, zipfile.BadZipFile, OSError, RuntimeError, EOFError, NotImplementedError):
            return None

    def xml(self, name):
        if name not in self._xml:
            data = self.read(name)
            self._xml[name] = _parse(data) if data else None
        return self._xml[name]

    def rels(self, part):
        """[(id, kind, target, external)] of a part ('' for the package); internal targets as part
        names."""
        d, base = posixpath.split(part)
        root = self.xml(posixpath.join(d, "_rels", base + ".rels"))
        out = []
        if root is None:
            return out
        for rel in root.iter("{%s}Relationship" % PKG_REL):
            target = rel.get("Target", "")
            external = rel.get("TargetMode") == "External"
            if not external:
                target = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(d, target))
            out.append((rel.get("Id", ""), rel.get("Type", "").rsplit("/", 1)[-1], target, external))
        return out

    def related(self, part, kind):
        return [t for _, k, t, ext in self.rels(part) if k == kind and not ext]

    def main_part(self, default):
        return next(iter(self.related("", "officeDocument")), default)

    def external_links(self, parts):
        """Every external relationship of the parts: kind, target byte for byte, mode. One of no
        target (and no id a part could name it by, as a generated pivot cache leaves one) links
        nothing: it is not counted."""
        out = []
        for part in parts:
            for rid, kind, target, ext in self.rels(part):
                if ext and (target or rid):
                    out.append("%s -> %s (External)" % (kind, target))
        return sorted(out)

    def all_parts(self, skip=()):
        return sorted(n for n in self.names if not n.endswith("/") and not n.startswith(skip))


def _walk(el, skip_fallback=True):
    """The element and its descendants, without alternate content's fallback copies."""
    stack = [el]
    while stack:
        e = stack.pop()
        if not isinstance(e.tag, str):
            continue
        if skip_fallback and e.tag == "{%s}Fallback" % MC:
            continue
        yield e
        stack.extend(reversed(list(e)))


def _count(root, tag):
    return sum(1 for e in _walk(root) if e.tag == tag) if root is not None else 0


def chart_signature(pkg, part):
    """'barChart+lineChart | catAx valAx' of a chart part."""
    root = pkg.xml(part)
    if root is None:
        return "unreadable chart"
    area = next((e for e in root.iter("{%s}plotArea" % C)), None)
    if area is None:
        return "no plot area"
    plots = sorted(e.tag.split("}")[1] for e in area if isinstance(e.tag, str) and e.tag.split("}")[1] in PLOTS)
    axes = sorted(e.tag.split("}")[1] for e in area if isinstance(e.tag, str) and e.tag.split("}")[1] in AXES)
    return "%s | %s" % ("+".join(plots) or "no plot", " ".join(axes) or "no axes")


def _n(k):
    return ["1"] * k


def _shown_picture(pkg, part, el):
    """Whether a picture element (a:blip, v:imagedata, or a p:pic / xdr:pic holding one) names a
    picture the package has: its r:embed an internal part that is there, or an r:link."""
    blips = [el] if el.tag in ("{%s}blip" % A, "{%s}imagedata" % V) else \
        [e for e in el.iter("{%s}blip" % A)]
    rels = {rid: (t, ext) for rid, k, t, ext in pkg.rels(part)}
    for b in blips:
        for attr in ("{%s}embed" % R, "{%s}id" % R, "{%s}link" % R):
            rid = b.get(attr)
            if rid and rid in rels and (rels[rid][1] or rels[rid][0] in pkg.names):
                return True
    return False



# ----------------------------------------------------------------------------- .docx

def docx_parts(path):
    pkg = Package(path)
    main = pkg.main_part("word/document.xml")
    doc = pkg.xml(main)
    if doc is None:
        raise CountError("no readable document part")
    rels = pkg.rels(main)
    stories = [main] + [t for _, k, t, ext in rels if not ext and k in ("header", "footer", "footnotes", "endnotes")]
    roots = [(s, pkg.xml(s)) for s in stories]
    out = collections.defaultdict(list)
    for s, root in roots:
        if root is None:
            continue
        for e in _walk(root):
            if e.tag == "{%s}blip" % A or e.tag == "{%s}imagedata" % V:
                if _shown_picture(pkg, s, e):
                    out["pictures"].append("picture")
            elif e.tag == "{%s}tbl" % W:
                out["tables"].append("table")
    body_refs = [e for e in _walk(doc) if e.tag in ("{%s}footnoteReference" % W, "{%s}endnoteReference" % W)]
    out["notes"] = ["%s" % e.tag.split("}")[1].replace("Reference", "") for e in body_refs]
    for s in stories:
        for t in pkg.related(s, "chart"):
            out["charts"].append(chart_signature(pkg, t))
    comments = next(iter(pkg.related(main, "comments")), None)
    if comments:
        out["comments"] = _n(_count(pkg.xml(comments), "{%s}comment" % W))
    # Headers and footers that hold something (an empty one shows nothing and need not go back).
    by_id = {rid: t for rid, k, t, ext in rels if not ext}
    for e in _walk(doc):
        if e.tag in ("{%s}headerReference" % W, "{%s}footerReference" % W):
            root = pkg.xml(by_id.get(e.get("{%s}id" % R), ""))
            if root is not None and any(
                    (x.tag == "{%s}t" % W and (x.text or "").strip()) or x.tag in ("{%s}drawing" % W, "{%s}pict" % W)
                    for x in _walk(root)):
                out["headers/footers"].append(e.tag.split("}")[1].replace("Reference", ""))
    # The styles the text uses, by name (a save may number its styles anew).
    styles = next(iter(pkg.related(main, "styles")), None)
    names = {}
    sroot = pkg.xml(styles) if styles else None
    if sroot is not None:
        for st in sroot.iter("{%s}style" % W):
            name = st.find("{%s}name" % W)
            names[st.get("{%s}styleId" % W)] = (name.get("{%s}val" % W) if name is not None else
                                                st.get("{%s}styleId" % W) or "").lower()
    used = set()
    for s, root in roots:
        if root is None:
            continue
        for e in _walk(root):
            if e.tag in ("{%s}pStyle" % W, "{%s}rStyle" % W, "{%s}tblStyle" % W):
                sid = e.get("{%s}val" % W)
                if sid in names:
                    used.add(names[sid])
    out["styles"] = sorted(used)
    out["links"] = pkg.external_links(pkg.all_parts(skip=("word/glossary/",)))
    out["bookmark links"] = _n(sum(1 for s, root in roots if root is not None for e in _walk(root)
                                   if e.tag == "{%s}hyperlink" % W and e.get("{%s}anchor" % W)))
    return out


# ----------------------------------------------------------------------------- .xlsx

def xlsx_parts(path):
    pkg = Package(path)
    main = pkg.main_part("xl/workbook.xml")
    wb = pkg.xml(main)
    if wb is None:
        raise CountError("no readable workbook part")
    out = collections.defaultdict(list)
    rel_by_id = {rid: t for rid, k, t, ext in pkg.rels(main) if not ext}
    sheet_parts = []
    for sh in wb.iter("{%s}sheet" % S):
        out["sheets"].append("sheet")
        part = rel_by_id.get(sh.get("{%s}id" % R))
        if part:
            sheet_parts.append(part)
    for dn in wb.iter("{%s}definedName" % S):
        out["defined names"].append("%s%s" % (dn.get("name", "").lower(),
                                             "@%s" % dn.get("localSheetId") if dn.get("localSheetId") else ""))
    drawings = []
    formula_links = []
    for part in sheet_parts:
        root = pkg.xml(part)
        if root is None:
            continue
        out["hyperlinks"] += _n(_count(root, "{%s}hyperlink" % S))
        # A link may be a cell's HYPERLINK formula instead (the suite's workbooks hold links so):
        # the same link to the same target.
        for f in root.iter("{%s}f" % S):
            m = re.match(r'\s*HYPERLINK\(\s*"((?:[^"]|"")*)"', f.text or "", re.I)
            if m:
                out["hyperlinks"].append("1")
                formula_links.append("hyperlink -> %s (External)" % m.group(1).replace('""', '"'))
        drawings += pkg.related(part, "drawing")
        out["tables"] += _n(len(pkg.related(part, "table")))
        for c in pkg.related(part, "comments"):
            out["comments"] += _n(_count(pkg.xml(c), "{%s}comment" % S))
    for d in drawings:
        root = pkg.xml(d)
        if root is not None:
            out["pictures"] += _n(sum(1 for e in _walk(root) if e.tag == "{%s}pic" % XDR and _shown_picture(pkg, d, e)))
        for t in pkg.related(d, "chart"):
            out["charts"].append(chart_signature(pkg, t))
    styles = next(iter(pkg.related(main, "styles")), None)
    sroot = pkg.xml(styles) if styles else None
    if sroot is not None:
        out["styles"] = sorted({(cs.get("name") or "").lower() for cs in sroot.iter("{%s}cellStyle" % S)})
    out["links"] = sorted(pkg.external_links(pkg.all_parts()) + formula_links)
    return out


# ----------------------------------------------------------------------------- .xls

# BIFF8 chart plot records and their names.
BIFF_PLOTS = {0x1017: "bar", 0x1018: "line", 0x1019: "pie", 0x101A: "area", 0x101B: "scatter", 0x103E: "radar",
              0x103F: "surface", 0x1040: "radararea"}


def _biff_records(data):
    pos = 0
    while pos + 4 <= len(data):
        rtype, rlen = struct.unpack_from("<HH", data, pos)
        body = pos + 4
        if body + rlen > len(data):
            return
        yield rtype, data[body:body + rlen]
        pos = body + rlen


def _biff_string(body, pos, chars, flags=None):
    """A BIFF8 unicode string of `chars` characters at pos (its option byte first unless given)."""
    if flags is None:
        if pos >= len(body):
            return ""
        flags = body[pos]
        pos += 1
    if flags & 1:
        return body[pos:pos + 2 * chars].decode("utf-16-le", "replace")
    return body[pos:pos + chars].decode("latin-1")


def _biff_name(body, biff5):
    """A NAME record's name as counted ("print_area" is "builtin-6"), with "@sheet" when local.
    BIFF8 writes an option byte before the name's characters, BIFF5 8-bit characters alone."""
    flags, _, chars = struct.unpack_from("<HBB", body, 0)
    sheet = struct.unpack_from("<H", body, 8)[0]
    at = 14 if biff5 else 15
    if flags & 0x20:
        name = "builtin-%d" % (body[at] if len(body) > at else -1)
    elif biff5:
        name = body[14:14 + chars].decode("latin-1").lower()
    else:
        name = _biff_string(body, 14, chars).lower()
    return name + ("@%d" % (sheet - 1) if sheet else "")


def xls_parts(path):
    try:
        import olefile
    except ImportError:
        raise CountError("python3-olefile is missing")
    try:
        ole = olefile.OleFileIO(path)
    except Exception as e:  # olefile raises many kinds on damaged files
        raise CountError("not a readable compound file (%s)" % e)
    try:
        names = ["/".join(e) for e in ole.listdir()]
        stream = next((n for n in names if n.lower() == "workbook"), None) or \
            next((n for n in names if n.lower() == "book"), None)
        if not stream:
            raise CountError("no workbook stream")
        data = ole.openstream(stream).read()
    except CountError:
        raise
    except Exception as e:
        raise CountError("damaged compound file (%s)" % e)
    finally:
        ole.close()
    out = collections.defaultdict(list)
    depth, chart, axes, in_chart = 0, [], [], 0
    drawing = b""   # the sheets' drawing records, one stream of shapes
    biff5 = None    # the workbook's BOF says: BIFF5 names have no option byte
    for rtype, body in _biff_records(data):
        if rtype == 0x002F:
            raise CountError("encrypted")
        if rtype == 0x0809 and len(body) >= 4:
            if biff5 is None:
                biff5 = struct.unpack_from("<H", body, 0)[0] == 0x0500
            depth += 1
            if struct.unpack_from("<H", body, 2)[0] == 0x0020:
                in_chart = depth
                chart, axes = [], []
        elif rtype == 0x000A:
            if in_chart and depth == in_chart:
                out["charts"].append("%s | %s" % ("+".join(sorted(chart)) or "no plot", " ".join(sorted(axes)) or "no axes"))
                in_chart = 0
            depth = max(0, depth - 1)
        elif in_chart:
            if rtype in BIFF_PLOTS:
                chart.append(BIFF_PLOTS[rtype])
            elif rtype == 0x101D and len(body) >= 2:
                axes.append({0: "x", 1: "y", 2: "series"}.get(struct.unpack_from("<H", body, 0)[0], "?"))
        elif rtype == 0x0085 and len(body) >= 8 and depth <= 1:
            out["sheets"].append("sheet")
        elif rtype == 0x0018 and len(body) >= 15 and depth <= 1:
            out["defined names"].append(_biff_name(body, biff5))
        elif rtype == 0x00EC and depth >= 1:
            drawing += body
        elif rtype == 0x001C:
            out["comments"].append("comment")
        elif rtype == 0x01B8:
            out["hyperlinks"].append("hyperlink")
        elif rtype == 0x01AE and len(body) >= 4 and depth <= 1:
            virt = struct.unpack_from("<H", body, 2)[0]
            if virt not in (0x0401, 0x3A01):
                out["links"].append("external workbook")
        elif rtype == 0x0293 and len(body) >= 4 and depth <= 1:
            if not struct.unpack_from("<H", body, 0)[0] & 0x8000:
                chars = struct.unpack_from("<H", body, 2)[0]
                out["styles"].append(_biff_string(body, 4, chars).lower())
    # Pictures: the shapes of the sheets' drawings that show one (a picture or an object of the
    # drawing layer whose properties name a picture of the blip store).
    out["pictures"] = _n(_picture_shapes(drawing, 0, len(drawing)))
    return out


def _picture_shapes(data, start, stop, depth=0):
    n, pos = 0, start
    while pos + 8 <= stop and depth < 32:
        ver_inst, rtype, length = struct.unpack_from("<HHI", data, pos)
        body, end = pos + 8, min(stop, pos + 8 + length)
        if rtype == 0xF00B and ver_inst >> 4:
            for k in range(min(ver_inst >> 4, (end - body) // 6)):
                if struct.unpack_from("<H", data, body + 6 * k)[0] & 0x3FFF == 0x0104:
                    n += 1
        elif ver_inst & 0xF == 0xF:
            n += _picture_shapes(data, body, end, depth + 1)
        pos = end
    return n


# ----------------------------------------------------------------------------- .pptx

def pptx_parts(path):
    pkg = Package(path)
    main = pkg.main_part("ppt/presentation.xml")
    pres = pkg.xml(main)
    if pres is None:
        raise CountError("no readable presentation part")
    out = collections.defaultdict(list)
    by_id = {rid: t for rid, k, t, ext in pkg.rels(main) if not ext}
    slides = [by_id.get(e.get("{%s}id" % R)) for e in pres.iter("{%s}sldId" % P)]
    masters = [by_id.get(e.get("{%s}id" % R)) for e in pres.iter("{%s}sldMasterId" % P)]
    out["slides"] = _n(len(slides))
    out["masters"] = _n(len(masters))
    layouts = set()
    for m in masters:
        if m:
            layouts.update(pkg.related(m, "slideLayout"))
    out["layouts"] = _n(len(layouts))
    parts = [main] + [s for s in slides if s] + [m for m in masters if m] + sorted(layouts)
    for s in slides:
        root = pkg.xml(s) if s else None
        if root is None:
            continue
        for e in _walk(root):
            local = e.tag.split("}")[1] if "}" in e.tag else e.tag
            if e.tag == "{%s}pic" % P:
                if _shown_picture(pkg, s, e):
                    out["pictures"].append("picture")
            elif e.tag == "{%s}tbl" % A:
                out["tables"].append("table")
            elif e.tag in ("{%s}videoFile" % A, "{%s}audioFile" % A, "{%s}wavAudioFile" % A, "{%s}quickTimeFile" % A):
                out["media"].append(local)
            elif e.tag == "{%s}hlinkClick" % A and e.get("action", "").startswith("ppaction://hlinksldjump"):
                out["slide links"].append("slide link")
        for t in pkg.related(s, "chart"):
            out["charts"].append(chart_signature(pkg, t))
        for n in pkg.related(s, "notesSlide"):
            # The notes' own text: that of the body placeholder (a slide number is no note).
            nroot = pkg.xml(n)
            text = ""
            for sp in (nroot.iter("{%s}sp" % P) if nroot is not None else ()):
                ph = sp.find("{%s}nvSpPr/{%s}nvPr/{%s}ph" % (P, P, P))
                if ph is not None and ph.get("type") == "body":
                    text += "".join(t.text or "" for t in sp.iter("{%s}t" % A))
            if text.strip():
                out["notes"].append("notes")
            parts.append(n)
        for c in pkg.related(s, "comments"):
            out["comments"] += _n(_count(pkg.xml(c), "{%s}cm" % P))
    out["links"] = pkg.external_links(parts)
    return out


# ----------------------------------------------------------------------------- .ppt

def ppt_parts(path):
    try:
        import olefile
    except ImportError:
        raise CountError("python3-olefile is missing")
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import fidelity_words as fw
    try:
        ole = olefile.OleFileIO(path)
    except Exception as e:
        raise CountError("not a compound file (%s)" % e)
    try:
        if not ole.exists("PowerPoint Document"):
            raise CountError("no PowerPoint Document stream")
        data = ole.openstream("PowerPoint Document").read()
        current = None
        if ole.exists("Current User"):
            cu = ole.openstream("Current User").read()
            if len(cu) >= 20:
                current = struct.unpack_from("<I", cu, 16)[0]
    except CountError:
        raise
    except Exception as e:
        raise CountError("damaged compound file (%s)" % e)
    finally:
        ole.close()
    persist, doc_ref = fw._persist_directory(data, current) if current is not None else ({}, None)
    doc_off = persist.get(doc_ref) if doc_ref is not None else None
    if doc_off is None or doc_off + 8 > len(data) or struct.unpack_from("<H", data, doc_off + 2)[0] != fw.DOCUMENT:
        raise CountError("no document container by the newest edit")
    out = collections.defaultdict(list)
    _, _, length = struct.unpack_from("<HHI", data, doc_off)
    end = min(len(data), doc_off + 8 + length)
    slide_refs = []
    for rtype, inst, ver, b, e in fw._records(data, doc_off + 8, end):
        if rtype == fw.SLWT:
            refs = [struct.unpack_from("<I", data, b2)[0] for t2, i2, v2, b2, e2 in fw._records(data, b, e)
                    if t2 == fw.SLIDE_PERSIST and e2 - b2 >= 4]
            kind = {0: "slides", 1: "masters", 2: "notes"}.get(inst)
            if kind:
                out[kind] += _n(len(refs))
            if inst == 0:
                slide_refs = refs
        elif rtype == 0x0409:   # the external objects' list
            for t2, i2, v2, b2, e2 in fw._records(data, b, e):
                name = {0x0FD7: "hyperlinks", 0x0FCE: "linked objects", 0x1006: "media", 0x1007: "media",
                        0x100D: "media", 0x100E: "media", 0x1010: "media"}.get(t2)
                if name:
                    out[name].append(name)

    def pictures(start, stop):
        n = 0
        for rtype, inst, ver, b, e in fw._records(data, start, stop):
            if rtype in (0xF00B, 0xF121, 0xF122) and inst:
                # property table: pib (0x0104) names the picture a shape shows
                for k in range(min(inst, (e - b) // 6)):
                    opid = struct.unpack_from("<H", data, b + 6 * k)[0]
                    if opid & 0x3FFF == 0x0104 and opid & 0x4000:
                        n += 1
            elif ver == 0xF:
                n += pictures(b, e)
        return n
    for ref in slide_refs:
        off = persist.get(ref)
        if off is not None and off + 8 <= len(data):
            _, stype, slen = struct.unpack_from("<HHI", data, off)
            if stype == fw.SLIDE:
                out["pictures"] += _n(pictures(off + 8, min(len(data), off + 8 + slen)))
    return out


# ----------------------------------------------------------------------------- text formats

def rtf_parts(path):
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    if not data.lstrip().startswith("{\\rtf"):
        raise CountError("not an RTF file")
    out = collections.defaultdict(list)
    out["pictures"] = _n(len(re.findall(r"\\pict\b", data)))
    out["table rows"] = _n(len(re.findall(r"\\row\b", data)))
    out["notes"] = _n(len(re.findall(r"\\footnote\b", data)))
    out["comments"] = _n(len(re.findall(r"\\annotation\b", data)))
    out["hyperlinks"] = sorted(re.findall(r'HYPERLINK\s+(?:\\\\l\s+)?"([^"]*)"', data))
    sheet = re.search(r"\{\\stylesheet(.*?)\}\s*(?:\{\\\*?\\(?:listtable|info|generator|rsidtbl|latentstyles)|\\)", data, re.S)
    if sheet:
        names = re.findall(r"\{(?:\\\*)?\\[sc]s?\d+[^{};]*?\s([^\\{};][^{};]*);\}", sheet.group(1))
        out["styles"] = sorted({n.strip().lower() for n in names})
    return out


def html_parts(path):
    from html.parser import HTMLParser
    out = collections.defaultdict(list)

    class Counter(HTMLParser):
        def handle_starttag(self, tag, attrs):
            a = dict(attrs)
            if tag == "img":
                out["pictures"].append("picture")
            elif tag == "table":
                out["tables"].append("table")
            elif tag == "a" and a.get("href"):
                out["links"].append(a["href"])
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8", "replace")
    m = re.search(rb'charset=["\']?([\w-]+)', data[:4096], re.I)
    if m:
        try:
            text = data.decode(m.group(1).decode(), "replace")
        except LookupError:
            pass
    Counter().feed(text)
    out["links"].sort()
    return out


def csv_parts(path):
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8", "replace") if not data.startswith(b"\xff\xfe") else data.decode("utf-16", "replace")
    cells = 0
    for row in csv.reader(io.StringIO(text)):
        cells += sum(1 for c in row if c.strip())
    return {"cells": _n(cells)}


COUNTERS = {".docx": docx_parts, ".xlsx": xlsx_parts, ".xls": xls_parts, ".pptx": pptx_parts, ".ppt": ppt_parts,
            ".rtf": rtf_parts, ".html": html_parts, ".htm": html_parts, ".csv": csv_parts,
            ".txt": lambda path: {}}


def count(path):
    ext = os.path.splitext(path)[1].lower()
    if ext not in COUNTERS:
        raise CountError("no counter for %s" % ext)
    parts = COUNTERS[ext](path)
    return {k: v for k, v in parts.items() if v}


def losses(original, saved):
    """{kind: [items the saved file lacks]} between two counts."""
    out = {}
    for kind, items in original.items():
        missing = collections.Counter(items) - collections.Counter(saved.get(kind, []))
        if missing:
            out[kind] = sorted(missing.elements())
    return out


# ----------------------------------------------------------------------------- Python peers

def peer(path):
    """Each Python peer's verdict on the file: {name: "ok" | "error: ..."}."""
    ext = os.path.splitext(path)[1].lower()
    verdicts = {}

    def attempt(name, fn):
        try:
            fn()
            verdicts[name] = "ok"
        except Exception as e:   # a peer's refusal, whatever it raises
            verdicts[name] = ("error: %s: %s" % (type(e).__name__, e))[:300]
    if ext == ".docx":
        def docx_open():
            import docx
            d = docx.Document(path)
            for p in d.paragraphs:
                p.text
            for t in d.tables:
                for row in t.rows:
                    for cell in row.cells:
                        cell.text
            for s in d.sections:
                s.header.paragraphs
                s.footer.paragraphs
        attempt("python-docx", docx_open)
    elif ext == ".xlsx":
        def openpyxl_open():
            import warnings
            import openpyxl
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                wb = openpyxl.load_workbook(path)
                for ws in wb.worksheets:
                    for row in ws.iter_rows():
                        for c in row:
                            c.value
        attempt("openpyxl", openpyxl_open)
    elif ext == ".xls":
        def xlrd_open():
            import xlrd
            book = xlrd.open_workbook(path, formatting_info=True)
            for sh in book.sheets():
                for r in range(sh.nrows):
                    sh.row_values(r)
        attempt("xlrd", xlrd_open)
    return verdicts


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("--count", "--peer"):
        print("usage: fidelity_parts.py --count|--peer FILE", file=sys.stderr)
        return 2
    if sys.argv[1] == "--peer":
        print(json.dumps({"peers": peer(sys.argv[2])}))
        return 0
    try:
        print(json.dumps({"parts": count(sys.argv[2])}))
    except CountError as e:
        print(json.dumps({"error": str(e)}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
