#!/usr/bin/python3
"""Word conservation: the words a file holds, read from the file itself, against our PDF's text.

Used by tools/fidelity.sh --words (see its header). No other program's print is needed: each
extractor reads the file's own parts or records and yields (where, text) items in document order.

  .docx  the body, its tables and text boxes, the headers and footers the sections print, and
         the foot- and endnotes the printed text refers to; left out as unprinted: hidden runs
         (w:vanish, directly or through a character or paragraph style or the defaults), deleted
         and moved-away text (w:del, w:moveFrom), field instructions, the results of fields the
         print computes anew (PAGE, NUMPAGES, DATE, TIME, PAGEREF, FILENAME...: see COMPUTED),
         the fallback copy of alternate content (mc:Fallback), comments, separator notes, a
         first-page or even-page header no page uses
  .xlsx  the active sheet's cells inside its print area (all of them without one), hidden rows
  .xls   and columns left out: text by its words, numbers by value (found when a printed number
         equals the value at the printed precision, whatever its grouping, sign, currency or
         percent form), dates formatted by their number format
  .pptx  the text of the slides shown (not show="0"), shapes marked hidden and date fields left
         out
  .ppt   the text atoms (TextCharsAtom, TextBytesAtom) of the slides the newest edit's persist
         directory places, in their list's order (slides marked hidden left out), with those of
         the slides' own drawings; masters, notes and handouts left out

Words: NFKC, case folded, split into runs of letters, digits and marks (so "1,234.5" is 1 234
5 and "don't" is don t); Han, kana and Thai characters count one by one. Our PDF's words are read
by pdftotext; a word broken over a line end (a hyphen or a long word broken) also counts joined
with the next line's first word. A file's word is missing when the file holds it more often than
our print does; the items are taken in order, so a repeated word's later uses count as the lost
ones.
"""

import datetime
import math
import os
import re
import struct
import unicodedata
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"

# Fields whose result the print computes anew (page numbers, the date of printing, the file's
# name where it is printed, counts): their stored result is not the file's word.
COMPUTED = {"PAGE", "NUMPAGES", "SECTIONPAGES", "SECTION", "PAGEREF", "DATE", "TIME", "PRINTDATE",
            "EDITTIME", "FILENAME", "FILESIZE", "NUMWORDS", "NUMCHARS", "USERNAME", "USERINITIALS",
            "USERADDRESS", "REVNUM"}


class ExtractError(Exception):
    pass


# ----------------------------------------------------------------------------- words

_CATEGORY = {}


def _word_char(ch):
    c = _CATEGORY.get(ch)
    if c is None:
        cat = unicodedata.category(ch)
        if cat[0] in "LNM":
            name = unicodedata.name(ch, "")
            # scripts written without spaces: each character is a word
            c = 2 if name.startswith(("CJK", "HIRAGANA", "KATAKANA", "THAI")) else 1
        else:
            c = 0
        _CATEGORY[ch] = c
    return c


def tokens(text, spans=None):
    """The words of a text, in order (see the module's header); spans, when a list, gets each
    word's start in the text."""
    if spans is None:
        text = unicodedata.normalize("NFKC", text.replace("\u00ad", "")).casefold()
    out, cur, start = [], [], 0
    for i, ch in enumerate(text):
        c = _word_char(ch)
        if c == 1:
            if not cur:
                start = i
            cur.append(ch)
            continue
        if cur:
            out.append("".join(cur))
            if spans is not None:
                spans.append(start)
            cur = []
        if c == 2:
            out.append(ch)
            if spans is not None:
                spans.append(i)
    if cur:
        out.append("".join(cur))
        if spans is not None:
            spans.append(start)
    return out


def _file_tokens(items):
    """(word, where, at an end of its item) of text items joined in order: runs of one word may
    be items of their own."""
    import bisect
    texts, starts, wheres, pos = [], [], [], 0
    for where, text in items:
        # normalised item by item, so that a position names its item
        text = unicodedata.normalize("NFKC", text.replace("\u00ad", "")).casefold()
        texts.append(text)
        starts.append(pos)
        wheres.append(where)
        pos += len(text)
    spans = []
    words = tokens("".join(texts), spans)
    out, last = [], -1
    for w, s in zip(words, spans):
        k = bisect.bisect_right(starts, s) - 1
        if k != last and out:
            out[-1] = (out[-1][0], out[-1][1], True)
        out.append((w, wheres[k], k != last))
        last = k
    if out:
        out[-1] = (out[-1][0], out[-1][1], True)
    return out


def pdf_words(text):
    """The word counts of our print's text, with each line's last word joined to the next line's
    first (and on through lines of one word: a long word broken over several)."""
    counts = {}
    lines = [tokens(line) for line in text.split("\n")]
    for line in lines:
        for k, t in enumerate(line):
            counts[t] = counts.get(t, 0) + 1
            if k and len(t) <= 3:
                # a note's mark set apart from the word it follows
                joined = line[k - 1] + t
                counts[joined] = counts.get(joined, 0) + 1
    for i, line in enumerate(lines):
        if not line:
            continue
        joined = line[-1]
        for nxt in lines[i + 1:i + 80]:
            if not nxt:
                break
            joined += nxt[0]
            counts[joined] = counts.get(joined, 0) + 1
            if len(nxt) > 1:
                break
    return counts


# ----------------------------------------------------------------------------- numbers

_NUMBER = re.compile(r"^\(?[-+\u2212]?[$€£¥]?[-+\u2212]?(\d{1,3}(?:[,\u00a0\u202f']\d{3})+|\d+)?([.]\d*)?"
                     r"([eE][-+\u2212]?\d+)?%?\)?$")


def printed_numbers(text):
    """Sorted (value, tolerance) of the numbers among our print's words: 1,234.5, (12), -3, 45%,
    1.2E+03, $7 forms; the tolerance is half the last printed digit."""
    out = []
    words = text.split()
    for k, token in enumerate(words):
        token = token.strip(";:")
        f = re.match(r"^(\d+)/(\d+)\)?$", token)
        if f and int(f.group(2)):
            # a fraction, with the whole part or the sign before it: "1 1/20", "- 8/9", "-1 3/4"
            value = int(f.group(1)) / int(f.group(2))
            before = words[k - 1] if k else ""
            whole = re.match(r"^\(?([-\u2212]?)(\d*)$", before)
            if whole:
                value += int(whole.group(2) or 0)
                if whole.group(1):
                    value = -value
            out.append((value, 0.5 / int(f.group(2)) * 1.0001))
            continue
        m = _NUMBER.match(token)
        if not m or not (m.group(1) or (m.group(2) or "")[1:]):
            continue
        digits = re.sub(r"[,\u00a0\u202f']", "", m.group(1) or "0")
        frac = m.group(2) or ""
        exp = (m.group(3) or "").replace("\u2212", "-")
        try:
            value = float(digits + frac + exp)
        except ValueError:
            continue
        decimals = max(0, len(frac) - 1)
        exponent = int(exp[1:]) if exp else 0
        tol = 0.5 * 10.0 ** (exponent - decimals)
        if (token.startswith("(") and token.endswith(")")) or re.match(r"^\(?[$€£¥]?[-\u2212]", token):
            value = -value
        if token.rstrip(")").endswith("%"):
            value, tol = value / 100, tol / 100
        out.append((value, tol * 1.0001))
    out.sort()
    return out


class _Printed(list):
    """Printed numbers with their values' list and widest tolerance kept for the searches."""

    def __init__(self, items):
        super().__init__(items)
        self.keys = [p[0] for p in items]
        self.widest = max((p[1] for p in items), default=0)


def _take_number(printed, used, value, exact=False):
    """Marks and tells whether a printed number not yet used shows the value: exactly, or at its
    printed precision."""
    import bisect
    keys = printed.keys if hasattr(printed, "keys") else [p[0] for p in printed]
    widest = 1e-9 * max(1.0, abs(value)) if exact else printed.widest if hasattr(printed, "widest") else \
        max((p[1] for p in printed), default=0)
    i = bisect.bisect_left(keys, value - widest)
    while i < len(keys) and keys[i] <= value + widest:
        if not used[i] and abs(keys[i] - value) <= (widest if exact else printed[i][1]):
            used[i] = True
            return True
        i += 1
    return False


# ----------------------------------------------------------------------------- comparison

class Loss:
    """The outcome of one file: words held, words missing (in order), and where they were."""

    def __init__(self):
        self.total = 0
        self.cut = 0             # missing words of cells whose text may not fit (see _may_be_cut)
        self.missing = []        # (word, where), in the file's order
        self.parts = {}          # where -> words held

    @property
    def lost(self):
        return len(self.missing)

    def by_part(self):
        out = {}
        for _, where in self.missing:
            out[where] = out.get(where, 0) + 1
        return sorted(out.items(), key=lambda kv: -kv[1])

    def shown(self, limit=40):
        """The missing words in the file's order, a repeated one once with its count."""
        counts, order = {}, []
        for w, _ in self.missing:
            if w not in counts:
                order.append(w)
            counts[w] = counts.get(w, 0) + 1
        out = [w if counts[w] == 1 else "%s×%d" % (w, counts[w]) for w in order[:limit]]
        if len(order) > limit:
            out.append("… (%d more)" % (len(order) - limit))
        return " ".join(out)


def conserve(items, pdf_text, pdf_raw=None):
    """items: (where, text) in the file's order, or (where, text, value) for a number (value: a
    float, text its shown form; where: "sheet!A1"); pdf_text: pdftotext's text of our print, and
    pdf_raw its -raw text (words broken at a line end's hyphen stay broken there, where the other
    joins them; right-to-left words read in their order in the other only): a word counts as often
    as the more of the two has it. Returns a Loss."""
    have = pdf_words(pdf_text)
    if pdf_raw:
        for w, n in pdf_words(pdf_raw).items():
            if n > have.get(w, 0):
                have[w] = n
    printed, used = None, None
    loss = Loss()
    numbers = [p for p in items if len(p) > 2]
    texts = [(p[0], p[1]) for p in items if len(p) == 2]
    found = _file_tokens(texts)
    maybe_cut = [where.endswith(CUT) or (end and where.endswith(AFTER_CUT)) for _, where, end in found]
    missing = []
    # the words that must print take our print's words first; those of cells that may be cut
    # take what is left
    for k in [k for k in range(len(found)) if not maybe_cut[k]] + [k for k in range(len(found)) if maybe_cut[k]]:
        w, where, _ = found[k]
        loss.total += 1
        part = where.split("!")[0]
        loss.parts[part] = loss.parts.get(part, 0) + 1
        if have.get(w, 0) > 0:
            have[w] -= 1
        elif maybe_cut[k]:
            loss.cut += 1
        else:
            missing.append((k, w + ("@" + where.split("!")[1].split(" (")[0] if "!" in where else ""), part))
    loss.missing = [(w, part) for _, w, part in sorted(missing)]
    # a number or date too wide for its column prints as #####: as many as our print has such
    # marks are counted apart
    narrow = sum(1 for t in pdf_text.split() if len(t) > 1 and set(t) == {"#"})
    # numbers printed as they are take our print's numbers first, rounded ones what is left
    if numbers:
        printed = _Printed(printed_numbers(unicodedata.normalize("NFKC", pdf_text)))
        used = [False] * len(printed)
    exact = {k for k, item in enumerate(numbers) if item[2] is not None and math.isfinite(item[2]) and
             _take_number(printed, used, item[2], exact=True)}
    for k, item in enumerate(numbers):
        where, text, value = item[:3]
        if k in exact:
            loss.total += 1
            part = where.split("!")[0]
            loss.parts[part] = loss.parts.get(part, 0) + 1
            continue
        if value is None:
            # a date: its shown form, or one of the others, word for word
            loss.total += 1
            part = where.split("!")[0]
            loss.parts[part] = loss.parts.get(part, 0) + 1
            for form in [text] + list(item[3] if len(item) > 3 else []):
                ws = tokens(form)
                if all(have.get(w, 0) >= ws.count(w) for w in set(ws)):
                    for w in ws:
                        have[w] -= 1
                    break
            else:
                if narrow:
                    narrow -= 1
                    loss.cut += 1
                else:
                    loss.missing.append(("%s=%s" % (where.split("!")[-1].split(" (")[0], text.strip()), part))
            continue
        part = where.split("!")[0]
        loss.total += 1
        loss.parts[part] = loss.parts.get(part, 0) + 1
        # its shown form word for word (a format the reading does not model), but a sign the
        # words do not show only by value
        ws = tokens(text) if value >= 0 else []
        if ws and all(have.get(w, 0) >= ws.count(w) for w in set(ws)):
            for w in ws:
                have[w] -= 1
        elif math.isfinite(value) and _take_number(printed, used, value):
            pass
        elif narrow:
            narrow -= 1
            loss.cut += 1
        else:
            loss.missing.append(("%s=%s" % (where.split("!")[-1].split(" (")[0], text.strip()), part))
    return loss


# ----------------------------------------------------------------------------- packages

def _xml(z, name):
    from lxml import etree
    try:
        data = z.read(name)
    except KeyError:
        return None
    parser = etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=True, recover=True)
    return etree.fromstring(data, parser)


def _rels(z, part):
    d, base = os.path.split(part)
    root = _xml(z, os.path.join(d, "_rels", base + ".rels"))
    out = {}
    if root is None:
        return out
    for rel in root:
        if rel.get("TargetMode") == "External":
            continue
        target = rel.get("Target", "")
        path = target.lstrip("/") if target.startswith("/") else os.path.normpath(os.path.join(d, target))
        out[rel.get("Id")] = (rel.get("Type", "").rsplit("/", 1)[-1], path.replace(os.sep, "/"))
    return out


def _main_part(z, default):
    for rid, (kind, path) in _rels(z, "").items():
        if kind == "officeDocument":
            return path
    return default


def _open_zip(path):
    try:
        return zipfile.ZipFile(path)
    except (zipfile.BadZipFile, OSError, ValueError) as e:
        raise ExtractError("not a readable package (%s)" % e)


def _on(el, name):
    """A w: toggle property: present and not switched off."""
    if el is None:
        return None
    v = el.get("{%s}val" % W, "true") if name is None else name
    return v not in ("0", "false", "off")


# ----------------------------------------------------------------------------- .docx

class _Styles:
    def __init__(self, root):
        self.by_id = {}
        self.default_para = None
        self.doc_vanish = None
        if root is None:
            return
        d = root.find("{%s}docDefaults/{%s}rPrDefault/{%s}rPr/{%s}vanish" % (W, W, W, W))
        self.doc_vanish = _on(d, None) if d is not None else None
        for s in root.iter("{%s}style" % W):
            sid = s.get("{%s}styleId" % W)
            based = s.find("{%s}basedOn" % W)
            v = s.find("{%s}rPr/{%s}vanish" % (W, W))
            self.by_id[sid] = (based.get("{%s}val" % W) if based is not None else None,
                               _on(v, None) if v is not None else None)
            if s.get("{%s}type" % W) == "paragraph" and _on(s.get("{%s}default" % W), s.get("{%s}default" % W)):
                self.default_para = sid

    def vanish(self, sid):
        seen = set()
        while sid and sid not in seen and sid in self.by_id:
            seen.add(sid)
            based, v = self.by_id[sid]
            if v is not None:
                return v
            sid = based
        return None


class _DocxWalker:
    def __init__(self, styles):
        self.styles = styles
        self.fields = []       # [state "instr"|"result", type, instruction text]
        self.notes = {"footnote": [], "endnote": []}
        self.formats = {"footnote": "decimal", "endnote": "lowerRoman"}
        self.note_id = None
        self.items = []

    def mark(self, kind, nid):
        """A note's reference mark as printed: its number in reference order, in its format."""
        if nid not in self.notes[kind]:
            return ""
        return _number_text(self.notes[kind].index(nid) + 1, self.formats[kind])

    def emit(self, where, text):
        if text:
            self.items.append((where, text))

    def field_shown(self):
        return all(f[0] == "result" and f[1] not in COMPUTED for f in self.fields)

    def field_where(self):
        for f in reversed(self.fields):
            if f[1]:
                return "field " + f[1]
        return None

    def walk(self, el, part, ctx, para_vanish):
        tag = el.tag if isinstance(el.tag, str) else ""
        ns, _, local = tag[1:].partition("}")
        if ns == MC and local == "Fallback":
            return
        if ns == W:
            if local in ("del", "moveFrom", "delText", "delInstrText", "instrText", "rPr", "pPr",
                         "sectPr", "tblPr", "trPr", "tcPr", "fldData", "commentReference"):
                return
            if local == "p":
                vanish = para_vanish
                ps = el.find("{%s}pPr/{%s}pStyle" % (W, W))
                sid = ps.get("{%s}val" % W) if ps is not None else self.styles.default_para
                v = self.styles.vanish(sid)
                if v is not None:
                    vanish = v
                for child in el:
                    self.walk(child, part, ctx, vanish)
                self.emit(part, "\n")
                return
            if local == "r":
                self.run(el, part, ctx, para_vanish)
                return
            if local == "fldSimple":
                self.fields.append(["result", _field_type(el.get("{%s}instr" % W, "")), ""])
                for child in el:
                    self.walk(child, part, ctx, para_vanish)
                self.fields.pop()
                return
            if local == "tbl":
                ctx = "table" if ctx in (None, "table") else ctx
            if local == "txbxContent":
                ctx = "text box"
        if ns == M and local == "t":
            if self.field_shown():
                self.emit(self.where(part, ctx), el.text or "")
            return
        for child in el:
            self.walk(child, part, ctx, para_vanish)
        # a formula's parts laid out apart: a fraction's numerator and denominator, a matrix's
        # cells, a delimiter's arguments (a base and its sub- or superscript stay joined)
        if ns == M and (local in ("num", "den", "mr", "oMath") or
                        (local == "e" and el.getparent() is not None and
                         el.getparent().tag in ("{%s}mr" % M, "{%s}d" % M))):
            self.emit(self.where(part, ctx), " ")

    def where(self, part, ctx):
        f = self.field_where()
        inner = f or ctx
        return part + (" / " + inner if inner else "")

    def run(self, r, part, ctx, para_vanish):
        rpr = r.find("{%s}rPr" % W)
        hidden = self.styles.doc_vanish or False
        if para_vanish is not None:
            hidden = para_vanish
        if rpr is not None:
            rs = rpr.find("{%s}rStyle" % W)
            if rs is not None:
                v = self.styles.vanish(rs.get("{%s}val" % W))
                if v is not None:
                    hidden = v
            for name in ("vanish", "specVanish"):
                v = rpr.find("{%s}%s" % (W, name))
                if v is not None:
                    hidden = _on(v, None)
        for child in r:
            tag = child.tag if isinstance(child.tag, str) else ""
            ns, _, local = tag[1:].partition("}")
            if ns == W and local == "fldChar":
                kind = child.get("{%s}fldCharType" % W)
                if kind == "begin":
                    self.fields.append(["instr", None, ""])
                elif kind == "separate" and self.fields:
                    self.fields[-1][0] = "result"
                    self.fields[-1][1] = _field_type(self.fields[-1][2])
                elif kind == "end" and self.fields:
                    self.fields.pop()
                continue
            if ns == W and local == "instrText":
                if self.fields and self.fields[-1][0] == "instr":
                    self.fields[-1][2] += child.text or ""
                continue
            if hidden or not self.field_shown():
                continue
            if ns == W and local == "t":
                self.emit(self.where(part, ctx), child.text or "")
            elif ns == W and local in ("tab", "br", "cr", "ptab"):
                self.emit(self.where(part, ctx), " ")
            elif ns == W and local == "noBreakHyphen":
                self.emit(self.where(part, ctx), "-")
            elif ns == W and local in ("footnoteReference", "endnoteReference"):
                kind, nid = local[:-9], child.get("{%s}id" % W)
                if nid not in self.notes[kind]:
                    self.notes[kind].append(nid)
                # the mark prints, joined to the word before it
                if not _on(child.get("{%s}customMarkFollows" % W), child.get("{%s}customMarkFollows" % W)):
                    self.emit(self.where(part, ctx), self.mark(kind, nid))
            elif ns == W and local in ("footnoteRef", "endnoteRef"):
                kind = local[:-3]
                self.emit(self.where(part, ctx), self.mark(kind, self.note_id))
            elif ns in (W, MC) or local in ("drawing", "pict", "object"):
                self.walk(child, part, ctx, None)


def _number_text(n, fmt):
    if fmt in ("lowerRoman", "upperRoman"):
        out = ""
        for v, r in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"),
                     (50, "l"), (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
            while n >= v:
                out += r
                n -= v
        return out if fmt == "lowerRoman" else out.upper()
    if fmt in ("lowerLetter", "upperLetter"):
        letter = chr(ord("a") + (n - 1) % 26) * ((n - 1) // 26 + 1)
        return letter if fmt == "lowerLetter" else letter.upper()
    if fmt == "chicago":
        return "*†‡§"[(n - 1) % 4] * ((n - 1) // 4 + 1)
    return str(n)


def _field_type(instr):
    m = re.match(r"\s*\\?([A-Za-z=]+)", instr or "")
    if not m:
        return "" if not instr.strip().startswith("=") else "="
    return m.group(1).upper()


def docx_items(path, pages=None):
    """(where, text) of a Word document; pages: how many pages our print has (a one-page
    document prints no even-page header)."""
    z = _open_zip(path)
    with z:
        main = _main_part(z, "word/document.xml")
        doc = _xml(z, main)
        if doc is None:
            raise ExtractError("no document part")
        rels = _rels(z, main)
        styles = None
        settings = None
        for rid, (kind, target) in rels.items():
            if kind == "styles":
                styles = _xml(z, target)
            elif kind == "settings":
                settings = _xml(z, target)
        walker = _DocxWalker(_Styles(styles))
        if settings is not None:
            for kind in ("footnote", "endnote"):
                f = settings.find("{%s}%sPr/{%s}numFmt" % (W, kind, W))
                if f is not None and f.get("{%s}val" % W):
                    walker.formats[kind] = f.get("{%s}val" % W)
        body = doc.find("{%s}body" % W)
        if body is None:
            raise ExtractError("no body")
        walker.walk(body, "body", None, None)
        items = walker.items

        even = settings is not None and _on(settings.find("{%s}evenAndOddHeaders" % W), None)
        sects = list(body.iter("{%s}sectPr" % W))
        used, current = [], {}
        for sect in sects:
            for ref in list(sect.findall("{%s}headerReference" % W)) + list(sect.findall("{%s}footerReference" % W)):
                kind = "header" if ref.tag.endswith("headerReference") else "footer"
                current[(kind, ref.get("{%s}type" % W, "default"))] = ref.get("{%s}id" % R)
            title = _on(sect.find("{%s}titlePg" % W), None)
            one_page = pages == 1 and len(sects) == 1
            for (kind, typ), rid in current.items():
                if typ == "first" and not title:
                    continue
                if typ == "even" and (not even or one_page):
                    continue
                if typ == "default" and one_page and title:
                    continue
                if (kind, rid) not in used:
                    used.append((kind, rid))
        for kind, rid in used:
            if rid not in rels:
                continue
            root = _xml(z, rels[rid][1])
            if root is not None:
                walker.fields = []
                walker.walk(root, kind, None, None)
        for kind in ("footnote", "endnote"):
            wanted = walker.notes[kind]
            if not wanted:
                continue
            target = next((t for k, t in rels.values() if k == kind + "s"), None)
            root = _xml(z, target) if target else None
            if root is None:
                continue
            notes = {n.get("{%s}id" % W): n for n in root.findall("{%s}%s" % (W, kind))
                     if n.get("{%s}type" % W, "normal") == "normal"}
            for nid in list(wanted):
                if nid in notes:
                    walker.fields = []
                    walker.note_id = nid
                    walker.walk(notes[nid], kind, None, None)
        return items


# ----------------------------------------------------------------------------- workbooks

_DATE_CODE = re.compile(r"(yyyy|yy|mmmmm|mmmm|mmm|mm|m|dddd|ddd|dd|d|hh|h|ss|s|am/pm|a/p|\.0+)", re.I)


def _strip_format(fmt):
    return re.sub(r'"[^"]*"|\\.|\[[^\]]*\]|_.|\*.', "", fmt)


def is_date_format(fmt):
    core = _strip_format(fmt.split(";")[0]).lower()
    return bool(re.search(r"[ymdhs]", core)) and "general" not in core


def format_date(value, fmt):
    """A date or time as its number format shows it (the common codes)."""
    section = fmt.split(";")[0]
    months = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
              "October", "November", "December"]
    days = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
    if isinstance(value, datetime.time):
        value = datetime.datetime(1900, 1, 1, value.hour, value.minute, value.second, value.microsecond)
    elif isinstance(value, datetime.timedelta):
        value = datetime.datetime(1900, 1, 1) + value
    elif isinstance(value, datetime.date) and not isinstance(value, datetime.datetime):
        value = datetime.datetime(value.year, value.month, value.day)
    if not re.search(r"[sS]\.0", section) and value.microsecond:
        # shown to the second: rounded, as the workbooks' programs show it
        value = value + datetime.timedelta(microseconds=1000000 - value.microsecond) \
            if value.microsecond >= 500000 else value.replace(microsecond=0)
    ampm = bool(re.search(r"am/pm|a/p", section, re.I))
    parts = re.split(r'("[^"]*"|\\.|\[[^\]]*\])', section)
    codes = []
    for p in parts:
        if p.startswith('"'):
            codes.append(("lit", p[1:-1]))
        elif p.startswith("\\"):
            codes.append(("lit", p[1:]))
        elif p.startswith("["):
            continue
        else:
            for c in _DATE_CODE.split(p):
                if c:
                    codes.append(("code" if _DATE_CODE.fullmatch(c) else "lit", c))
    out = []
    for i, (kind, c) in enumerate(codes):
        if kind == "lit":
            out.append(c)
            continue
        lc = c.lower()
        prev = next((x[1].lower() for x in reversed(codes[:i]) if x[0] == "code"), "")
        nxt = next((x[1].lower() for x in codes[i + 1:] if x[0] == "code"), "")
        if lc in ("m", "mm") and (prev.startswith("h") or nxt.startswith("s")):
            out.append("%02d" % value.minute if lc == "mm" else str(value.minute))
        elif lc == "yyyy":
            out.append("%04d" % value.year)
        elif lc == "yy":
            out.append("%02d" % (value.year % 100))
        elif lc == "mmmmm":
            out.append(months[value.month - 1][0])
        elif lc == "mmmm":
            out.append(months[value.month - 1])
        elif lc == "mmm":
            out.append(months[value.month - 1][:3])
        elif lc == "mm":
            out.append("%02d" % value.month)
        elif lc == "m":
            out.append(str(value.month))
        elif lc == "dddd":
            out.append(days[value.weekday()])
        elif lc == "ddd":
            out.append(days[value.weekday()][:3])
        elif lc == "dd":
            out.append("%02d" % value.day)
        elif lc == "d":
            out.append(str(value.day))
        elif lc in ("hh", "h"):
            h = value.hour % 12 or 12 if ampm else value.hour
            out.append("%02d" % h if lc == "hh" else str(h))
        elif lc in ("ss", "s"):
            out.append("%02d" % value.second if lc == "ss" else str(value.second))
        elif lc in ("am/pm", "a/p"):
            out.append(("AM" if value.hour < 12 else "PM")[:2 if lc == "am/pm" else 1])
        elif lc.startswith("."):
            out.append("." + ("%06d" % value.microsecond)[:len(lc) - 1])
    return "".join(out)


def shows_nothing(value, fmt):
    """True when the number format's section for the value has no digit, date or time code (as
    in '#,##0;""': negative numbers shown as nothing)."""
    sections = (fmt or "").split(";")
    if value < 0 and len(sections) > 1:
        section = sections[1]
    elif value == 0 and len(sections) > 2:
        section = sections[2]
    else:
        section = sections[0]
    core = _strip_format(section).lower()
    if value == 0 and len(sections) > 2:
        # a zero section's "?" only pads: '_(* "-"??_)' shows a dash
        return "general" not in core and not re.search(r"[0#ymdhs]", core)
    return "general" not in core and not re.search(r"[0#?ymdhs]", core)


def format_number(value, fmt):
    """A number's shown text, roughly (the comparison also takes any printed number equal to the
    value at the printed precision)."""
    if not fmt or fmt.lower() == "general" or fmt == "@":
        if value == int(value) and abs(value) < 1e15:
            return str(int(value))
        return "%.10g" % value
    sections = fmt.split(";")
    section = sections[1] if value < 0 and len(sections) > 1 else sections[0]
    core = _strip_format(section)
    percent = "%" in core
    v = abs(value) * (100 if percent else 1) if len(sections) > 1 and value < 0 else value * (100 if percent else 1)
    m = re.search(r"\.([0#?]+)", core)
    decimals = len(m.group(1)) if m else 0
    if re.search(r"[eE][+-]", core):
        return ("%." + str(decimals) + "E") % v
    text = ("{:,.%df}" if "," in core.split(".")[0] else "{:.%df}") % decimals
    return text.format(v) + ("%" if percent else "")


_RANGE = re.compile(r"\$?([A-Z]{1,3})?\$?(\d+)?(?::\$?([A-Z]{1,3})?\$?(\d+)?)?$")


def _col_index(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def col_name(c):
    """1-based column number -> letters."""
    s = ""
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def parse_print_area(text):
    """[(row1, col1, row2, col2)] (1-based, inclusive; None for an open side) of a print area
    such as 'Sheet 1'!$A$1:$D$9,'Sheet 1'!$F:$G."""
    out = []
    for part in re.split(r",(?=(?:[^']*'[^']*')*[^']*$)", text or ""):
        ref = part.rsplit("!", 1)[-1].strip()
        m = _RANGE.match(ref)
        if not m or not ref:
            continue
        c1, r1, c2, r2 = m.groups()
        if c2 is None and r2 is None and ":" not in ref:
            c2, r2 = c1, r1
        out.append((int(r1) if r1 else None, _col_index(c1) if c1 else None,
                    int(r2) if r2 else None, _col_index(c2) if c2 else None))
    return out


def _in_areas(areas, r, c):
    if not areas:
        return True
    for r1, c1, r2, c2 in areas:
        if (r1 is None or r >= r1) and (r2 is None or r <= r2) and (c1 is None or c >= c1) and \
                (c2 is None or c <= c2):
            return True
    return False


def _active_index(path):
    import tempfile
    import fidelity
    box = tempfile.mkdtemp(prefix="qv-words-")
    try:
        copy = os.path.join(box, "active" + os.path.splitext(path)[1].lower())
        try:
            if path.lower().endswith(".xlsx"):
                return fidelity.xlsx_active_only(path, copy)
            return fidelity.xls_active_only(path, copy)
        except fidelity.TransformError:
            return 0
    finally:
        import shutil
        shutil.rmtree(box, ignore_errors=True)


def xlsx_items(path):
    """(where, text[, value]) of the active sheet's printed cells."""
    import warnings
    import openpyxl
    warnings.simplefilter("ignore")
    active = _active_index(path)
    try:
        book = openpyxl.load_workbook(path, data_only=True)
    except Exception as e:   # the reader raises many kinds on damaged files
        raise ExtractError("openpyxl cannot read it (%s: %s)" % (type(e).__name__, str(e)[:100]))
    # chart sheets count among the sheets the active index numbers (and print no cells)
    sheets = getattr(book, "_sheets", None) or book.worksheets
    if not sheets:
        raise ExtractError("no sheet")
    ws = sheets[min(active, len(sheets) - 1)]
    if not hasattr(ws, "iter_rows"):
        return []
    try:
        area = ws.print_area
        if isinstance(area, (list, tuple)):      # some versions give its ranges as a list
            area = ",".join(area)
        areas = parse_print_area(area) if area else []
    except Exception:
        areas = []
    hidden_rows = {r for r, d in ws.row_dimensions.items() if d.hidden}
    hidden_cols = set()
    for key, d in ws.column_dimensions.items():
        if d.hidden:
            lo = d.min or _col_index(key)
            hi = d.max or lo
            hidden_cols.update(range(lo, hi + 1))
    volatile = _volatile_cells(path, ws.title)
    # a sheet may hide its zero values
    show_zeros = not (ws.sheet_view is not None and ws.sheet_view.showZeros is False)
    items = []
    name = ws.title
    default_width = (ws.sheet_format.defaultColWidth or ws.sheet_format.baseColWidth or 8.43) \
        if ws.sheet_format else 8.43
    widths = {}
    for key, d in ws.column_dimensions.items():
        if d.width:
            for c in range(d.min or _col_index(key), (d.max or _col_index(key)) + 1):
                widths[c] = d.width
    merged = {}
    try:
        for m in ws.merged_cells.ranges:
            merged[(m.min_row, m.min_col)] = m.max_col
    except AttributeError:
        pass
    filled = set()
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None and cell.value != "":
                filled.add((cell.row, cell.column))
    for row in ws.iter_rows():
        for cell in row:
            v = cell.value
            if v is None or (isinstance(v, str) and not v.strip()):
                continue
            r, c = cell.row, cell.column
            if r in hidden_rows or c in hidden_cols or not _in_areas(areas, r, c) or (r, c) in volatile:
                continue
            ref = "%s!%s%d" % (name, col_name(c), r)
            wrap = bool(cell.alignment is not None and cell.alignment.wrap_text)
            width, beside = widths.get(c, default_width), (r, c + 1) in filled or (r, c - 1) in filled
            if (r, c) in merged:
                # a merged range's text stays inside it
                c2 = merged[(r, c)]
                width, beside = sum(widths.get(k, default_width) for k in range(c, c2 + 1)), True
            if isinstance(v, str) and _may_be_cut(v, width, wrap, beside):
                ref += CUT
            if not show_zeros and isinstance(v, (int, float)) and not isinstance(v, bool) and v == 0:
                continue
            item = _cell_item(ref, v, cell.number_format or "General")
            if item:
                items.append(item)
    return _beside_cuts(items)


CUT = " (may be cut)"
# A text cell beside one that may be cut: its first or last word may be read joined to the cut
# text.
AFTER_CUT = " (beside a cut)"


def _beside_cuts(items):
    def cell(ref):
        m = re.search(r"!([A-Z]+)(\d+)", ref)
        return (int(m.group(2)), _col_index(m.group(1))) if m else None
    cut = {cell(p[0]) for p in items if p[0].endswith(CUT)}
    out = []
    for p in items:
        at = cell(p[0])
        if len(p) == 2 and not p[0].endswith(CUT) and at and \
                ((at[0], at[1] - 1) in cut or (at[0], at[1] + 1) in cut):
            p = (p[0] + AFTER_CUT, p[1])
        out.append(p)
    return out


def _may_be_cut(text, width_chars, wrap, neighbour):
    """A text that may not fit its cell: longer than its column (in characters of the standard
    font, a wide margin allowed) with a filled cell beside it, or wrapped over more lines than a
    row may hold; a sheet's print cuts such a text at its cell's border."""
    # capitals and wide characters take more than a digit's width
    longest = max((sum(1.3 if ch.isupper() or unicodedata.east_asian_width(ch) in "WF" else 1.0 for ch in line)
                   for line in text.split("\n")), default=0)
    if wrap:
        return len(text) > 2.5 * width_chars or text.count("\n") > 2
    return (neighbour and longest > width_chars) or "\n" in text.strip()


# The short date format (built-in 14) shows the year in four digits, whatever its stored code says.
_SHORT_DATE = ("m/d/yy", "mm-dd-yy", "m/d/yyyy")


_VOLATILE = re.compile(r"\b(RAND|RANDBETWEEN|NOW|TODAY)\s*\(", re.I)


def _volatile_cells(path, title):
    """(row, column) of the sheet's formulas that give another value at each calculation (RAND,
    NOW, TODAY...): the value stored is not what a print made later shows."""
    import openpyxl
    try:
        with zipfile.ZipFile(path) as z:
            if not any(_VOLATILE.search(z.read(i).decode("utf-8", "replace")) for i in z.infolist()
                       if i.filename.startswith("xl/worksheets/")):
                return set()
        ws = openpyxl.load_workbook(path)[title]
    except Exception:
        return set()
    return {(c.row, c.column) for row in ws.iter_rows() for c in row
            if isinstance(c.value, str) and c.value.startswith("=") and _VOLATILE.search(c.value)}


def elapsed(days, fmt):
    """A duration in an elapsed-time format ([h]:mm:ss, [mm]:ss): the whole hours or minutes."""
    seconds = round(days * 86400)
    if re.search(r"\[h+\]", fmt, re.I):
        return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    return "%d:%02d" % (seconds // 60, seconds % 60)


def _cell_item(ref, v, fmt):
    """A cell's item; a text ends with a line end, as the cell ends its words. A date is
    (ref, shown text, None, other forms that also count): its format as written and with a
    four-digit year, the ISO form and the month/day/year form."""
    if isinstance(v, bool):
        return (ref, "TRUE\n" if v else "FALSE\n")
    if re.search(r"\[[hm]+\]", fmt, re.I) and isinstance(v, (datetime.timedelta, datetime.time, int, float)):
        if isinstance(v, datetime.timedelta):
            v = v.total_seconds() / 86400
        elif isinstance(v, datetime.time):
            v = (v.hour * 3600 + v.minute * 60 + v.second) / 86400
        return (ref, elapsed(v, fmt) + "\n")
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
        if fmt.lower() in _SHORT_DATE:
            fmt = "m/d/yyyy"
        if not is_date_format(fmt):
            fmt = "yyyy-mm-dd" if not isinstance(v, datetime.time) else "hh:mm:ss"
        shown = format_date(v, fmt)
        alts = [format_date(v, re.sub(r"(?i)(?<!y)yy(?!y)", "yyyy", fmt))]
        if not isinstance(v, (datetime.time, datetime.timedelta)):
            alts += [format_date(v, "yyyy-mm-dd hh:mm:ss"), format_date(v, "m/d/yyyy h:mm")]
        return (ref, shown, None, alts)
    if isinstance(v, (int, float)):
        if shows_nothing(v, fmt):
            return None
        return (ref, format_number(float(v), fmt), float(v))
    # the format's escape of a character (_x000D_ a carriage return), which openpyxl keeps as read
    return (ref, re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), str(v)) + "\n")


def xls_items(path):
    import xlrd
    active = _active_index(path)
    quiet = open(os.devnull, "w")
    try:
        try:
            book = xlrd.open_workbook(path, formatting_info=True, logfile=quiet)
        except NotImplementedError:
            book = xlrd.open_workbook(path, logfile=quiet)
    except Exception as e:
        raise ExtractError("xlrd cannot read it (%s: %s)" % (type(e).__name__, str(e)[:100]))
    if not book.nsheets:
        raise ExtractError("no sheet")
    # the active index numbers every sheet record, chart sheets too, which xlrd does not list
    every = getattr(book, "_all_sheets_map", None) or list(range(book.nsheets))
    index = every[min(active, len(every) - 1)]
    if index < 0:
        return []
    sh = book.sheet_by_index(index)
    areas = []
    for n in getattr(book, "name_obj_list", []):
        if n.name.lower() == "print_area" and n.scope == index:
            try:
                for _, r1, r2, c1, c2 in _xls_areas(n):
                    areas.append((r1 + 1, c1 + 1, r2, c2))
            except Exception:
                pass
    hidden_rows = {r + 1 for r, info in getattr(sh, "rowinfo_map", {}).items() if info.hidden}
    hidden_cols = {c + 1 for c, info in getattr(sh, "colinfo_map", {}).items() if info.hidden}
    items = []
    default_width = (getattr(sh, "defcolwidth", None) or 8.43)
    if getattr(sh, "standardwidth", None):
        default_width = sh.standardwidth / 256
    widths = {c: info.width / 256 for c, info in getattr(sh, "colinfo_map", {}).items()}

    merged = {(rlo, clo): chi for rlo, rhi, clo, chi in getattr(sh, "merged_cells", [])}

    def filled(r, c):
        return 0 <= c < sh.ncols and sh.cell_type(r, c) not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            if r + 1 in hidden_rows or c + 1 in hidden_cols or not _in_areas(areas, r + 1, c + 1):
                continue
            ref = "%s!%s%d" % (sh.name, col_name(c + 1), r + 1)
            if cell.ctype == xlrd.XL_CELL_TEXT:
                wrap = False
                try:
                    wrap = bool(book.xf_list[cell.xf_index].alignment.text_wrapped)
                except (AttributeError, IndexError, TypeError):
                    pass
                width, beside = widths.get(c, default_width), filled(r, c + 1) or filled(r, c - 1)
                if (r, c) in merged:
                    c2 = merged[(r, c)]
                    width, beside = sum(widths.get(k, default_width) for k in range(c, c2)), True
                if _may_be_cut(cell.value, width, wrap, beside):
                    ref += CUT
            fmt = "General"
            try:
                xf = book.xf_list[cell.xf_index]
                fmt = book.format_map[xf.format_key].format_str
            except (AttributeError, IndexError, KeyError, TypeError):
                pass
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_TEXT:
                if v.strip():
                    items.append((ref, v + "\n"))
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                items.append((ref, "TRUE\n" if v else "FALSE\n"))
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                items.append((ref, xlrd.error_text_from_code.get(v, "") + "\n"))
            elif cell.ctype in (xlrd.XL_CELL_DATE, xlrd.XL_CELL_NUMBER) and (
                    shows_nothing(v, fmt) or (v == 0 and not getattr(sh, "show_zero_values", 1))):
                continue
            elif cell.ctype == xlrd.XL_CELL_DATE and re.search(r"\[[hm]+\]", fmt, re.I):
                items.append(_cell_item(ref, float(v), fmt))
            elif cell.ctype == xlrd.XL_CELL_DATE:
                try:
                    t = xlrd.xldate_as_tuple(v, book.datemode)
                    if t[0] == 0:
                        d = datetime.time(*t[3:])
                    else:
                        d = datetime.datetime(*t)
                    items.append(_cell_item(ref, d, fmt))
                except Exception:
                    items.append((ref, format_number(v, "General"), float(v)))
            else:
                items.append((ref, format_number(float(v), fmt), float(v)))
    return _beside_cuts(items)


def _xls_areas(name):
    """(sheet, row1, row2, col1, col2) of a print area name (xlrd's half-open ranges)."""
    res = name.result
    if res is None or not getattr(res, "value", None):
        return []
    out = []
    for ref in res.value:
        c = getattr(ref, "coords", None)
        if c:
            s1, s2, r1, r2, c1, c2 = c
            out.append((s1, r1, r2, c1, c2))
    return out


# ----------------------------------------------------------------------------- .pptx

def pptx_items(path):
    z = _open_zip(path)
    with z:
        main = _main_part(z, "ppt/presentation.xml")
        pres = _xml(z, main)
        if pres is None:
            raise ExtractError("no presentation part")
        rels = _rels(z, main)
        items = []
        lst = pres.find("{%s}sldIdLst" % P)
        for n, sld in enumerate(lst if lst is not None else [], 1):
            rid = sld.get("{%s}id" % R)
            if rid not in rels:
                continue
            root = _xml(z, rels[rid][1])
            if root is None or root.get("show") in ("0", "false"):
                continue
            tree = root.find("{%s}cSld" % P)
            _pptx_walk(tree if tree is not None else root, "slide %d" % n, items)
        return items


def _pptx_walk(el, where, items):
    tag = el.tag if isinstance(el.tag, str) else ""
    ns, _, local = tag[1:].partition("}")
    if ns == MC and local == "Fallback":
        return
    if ns == P and local in ("sp", "grpSp", "graphicFrame", "cxnSp", "pic"):
        nv = next(iter(el), None)
        c = nv.find("{%s}cNvPr" % P) if nv is not None else None
        if c is not None and c.get("hidden") in ("1", "true"):
            return
    if ns == A and local == "fld" and (el.get("type") or "").startswith("datetime"):
        return
    if ns == A and local == "t":
        items.append((where, el.text or ""))
        return
    if ns == A and local in ("br", "tab"):
        items.append((where, " "))
    for child in el:
        _pptx_walk(child, where, items)
    if ns == A and local == "p":
        items.append((where, "\n"))


# ----------------------------------------------------------------------------- .ppt

SLIDE, NOTES, MAIN_MASTER, HANDOUT = 0x03EE, 0x03F0, 0x03F8, 0x0FC9
SLWT, SLIDE_PERSIST, TEXT_CHARS, TEXT_BYTES, SS_INFO = 0x0FF0, 0x03F3, 0x0FA0, 0x0FA8, 0x03F9
DOCUMENT, USER_EDIT, PERSIST_DIR = 0x03E8, 0x0FF5, 0x1772


def _records(data, start, end):
    """(type, instance, body start, body end) of the records in data[start:end]."""
    pos = start
    while pos + 8 <= end:
        ver_inst, rtype, length = struct.unpack_from("<HHI", data, pos)
        body = pos + 8
        if body + length > end:
            length = end - body
        yield rtype, ver_inst >> 4, ver_inst & 0xF, body, body + length
        pos = body + length


def _text_atoms(data, start, end, skip=(NOTES, MAIN_MASTER, HANDOUT)):
    out = []
    for rtype, inst, ver, b, e in _records(data, start, end):
        if rtype in skip:
            continue
        if rtype == TEXT_CHARS:
            out.append(data[b:e].decode("utf-16-le", "replace"))
        elif rtype == TEXT_BYTES:
            out.append(data[b:e].decode("latin-1"))
        elif ver == 0xF:
            out.extend(_text_atoms(data, b, e, skip))
    return out


def _persist_directory(data, current):
    """persist id -> stream offset, by the user edits from the newest back."""
    persist, seen = {}, set()
    offset, doc_ref = current, None
    while offset is not None and 0 <= offset < len(data) - 8 and offset not in seen:
        seen.add(offset)
        ver_inst, rtype, length = struct.unpack_from("<HHI", data, offset)
        if rtype != USER_EDIT or length < 20:
            break
        body = offset + 8
        last_edit, dir_offset, ref = struct.unpack_from("<III", data, body + 8)
        doc_ref = doc_ref if doc_ref is not None else ref
        if 0 <= dir_offset < len(data) - 8:
            _, dtype, dlen = struct.unpack_from("<HHI", data, dir_offset)
            pos, end = dir_offset + 8, min(len(data), dir_offset + 8 + dlen)
            while pos + 4 <= end:
                head = struct.unpack_from("<I", data, pos)[0]
                pid, count = head & 0xFFFFF, head >> 20
                pos += 4
                for k in range(count):
                    if pos + 4 > end:
                        break
                    persist.setdefault(pid + k, struct.unpack_from("<I", data, pos)[0])
                    pos += 4
        offset = last_edit if last_edit else None
    return persist, doc_ref


def ppt_items(path):
    import olefile
    try:
        ole = olefile.OleFileIO(path)
    except Exception as e:
        raise ExtractError("not a compound file (%s)" % e)
    try:
        if not ole.exists("PowerPoint Document"):
            raise ExtractError("no PowerPoint Document stream")
        data = ole.openstream("PowerPoint Document").read()
        current = None
        if ole.exists("Current User"):
            cu = ole.openstream("Current User").read()
            if len(cu) >= 20:
                current = struct.unpack_from("<I", cu, 16)[0]
    except (OSError, ValueError, struct.error) as e:
        raise ExtractError("damaged compound file (%s)" % e)
    finally:
        ole.close()
    persist, doc_ref = _persist_directory(data, current) if current is not None else ({}, None)
    doc_off = persist.get(doc_ref) if doc_ref is not None else None
    if doc_off is None or doc_off + 8 > len(data) or struct.unpack_from("<H", data, doc_off + 2)[0] != DOCUMENT:
        # no usable edit chain: every text atom outside masters, notes and handouts
        return [("slides", t + "\n") for t in _text_atoms(data, 0, len(data))]
    _, _, length = struct.unpack_from("<HHI", data, doc_off)
    items, n = [], 0
    for rtype, inst, ver, b, e in _records(data, doc_off + 8, min(len(data), doc_off + 8 + length)):
        if rtype != SLWT or inst != 0:
            continue
        slide_texts = []
        for t2, i2, v2, b2, e2 in _records(data, b, e):
            if t2 == SLIDE_PERSIST and e2 - b2 >= 4:
                slide_texts.append([struct.unpack_from("<I", data, b2)[0], []])
            elif t2 in (TEXT_CHARS, TEXT_BYTES) and slide_texts:
                slide_texts[-1][1].append(data[b2:e2].decode("utf-16-le", "replace") if t2 == TEXT_CHARS
                                          else data[b2:e2].decode("latin-1"))
        for ref, texts in slide_texts:
            n += 1
            off = persist.get(ref)
            own, hidden = [], False
            if off is not None and off + 8 <= len(data):
                _, stype, slen = struct.unpack_from("<HHI", data, off)
                if stype == SLIDE:
                    end = min(len(data), off + 8 + slen)
                    for t3, i3, v3, b3, e3 in _records(data, off + 8, end):
                        if t3 == SS_INFO and e3 - b3 >= 12:
                            hidden = bool(struct.unpack_from("<H", data, b3 + 10)[0] & 0x4)
                    own = _text_atoms(data, off + 8, end)
            if hidden:
                continue
            # a placeholder's text may stand both in the list and in the slide's drawing
            listed = set(texts)
            for t in texts + [t for t in own if t not in listed]:
                # each atom is a shape's text of its own
                items.append(("slide %d" % n, t.replace("\r", "\n").replace("\x0b", "\n") + "\n"))
    return items


# ----------------------------------------------------------------------------- dispatch

EXTRACTORS = {".docx": docx_items, ".xlsx": xlsx_items, ".xls": xls_items, ".pptx": pptx_items,
              ".ppt": ppt_items}


def file_items(path, pages=None):
    ext = os.path.splitext(path)[1].lower()
    if ext not in EXTRACTORS:
        raise ExtractError("no extractor for %s" % ext)
    if ext == ".docx":
        return docx_items(path, pages)
    return EXTRACTORS[ext](path)


def main():
    """--extract FILE [PAGES]: the file's items as JSON on standard output (run in a process of
    its own, under a memory cap, by the harness: a damaged file may make a reader ask for much)."""
    import json
    import sys
    if len(sys.argv) < 3 or sys.argv[1] != "--extract":
        print("usage: fidelity_words.py --extract FILE [PAGES]", file=sys.stderr)
        return 2
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    pages = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else None
    try:
        items = file_items(sys.argv[2], pages)
    except ExtractError as e:
        print(json.dumps({"error": str(e)}))
        return 0
    print(json.dumps({"items": items}))
    return 0


if __name__ == "__main__":
    import sys
    sys.exit(main())
