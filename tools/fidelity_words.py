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
         percent form), dates formatted by their number format; a text that may not show
         whole where it prints (cut by a filled cell it runs into, by the sheet's edge, by
         its row's height or by the page's edge: see SheetLayout) is counted apart
  .pptx  the text of the slides shown (not show="0"), shapes marked hidden, date and slide
         number fields left out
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
import zlib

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
        self.cut = 0             # missing words of cells whose text may not fit (see SheetLayout.cut)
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


def _shows_exactly(text, value):
    """Whether a number's shown text is the value itself (not rounded by its format)."""
    return any(abs(v - value) <= 1e-9 * max(1.0, abs(value)) for v, _ in printed_numbers(text))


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
        fill = where.endswith(FILL) and next((w * n for n in range(2, 200) if have.get(w * n, 0) > 0), None)
        if have.get(w, 0) > 0:
            have[w] -= 1
        elif fill:
            have[fill] -= 1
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
    phrases = " %s " % " ".join(tokens(pdf_text)) if any(p[2] is None for p in numbers) else ""
    # a printed number equal to the value goes to a cell whose format shows the value so, not to
    # one that shows it rounded (a fraction, fewer decimals) and may take another printed form
    exact = {k for k, item in enumerate(numbers) if item[2] is not None and math.isfinite(item[2]) and
             _shows_exactly(item[1], item[2]) and _take_number(printed, used, item[2], exact=True)}
    # dates before the other numbers: their forms are words that a number's shown form (a
    # fraction's parts) might take first
    order = [k for k, item in enumerate(numbers) if item[2] is None] + \
        [k for k, item in enumerate(numbers) if item[2] is not None]
    for k in order:
        item = numbers[k]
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
            forms = [text] + list(item[3] if len(item) > 3 else [])
            # a form printed as it stands first: another's words may be those of other cells
            forms.sort(key=lambda f: (" %s " % " ".join(tokens(f))) not in phrases)
            for form in forms:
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
        ws = tokens(text) if value >= 0 or "/" in text else []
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


def unicode_names(z):
    """Names entries by their Info-ZIP Unicode Path field (0x7075) where its checksum matches the
    header's name, as libzip and Info-ZIP read them (this Python's zipfile reads the header's name
    alone, and a package whose fields swap two names is read with the other part's words)."""
    renamed = False
    for info in z.infolist():
        extra, at = info.extra, 0
        while at + 4 <= len(extra):
            tag, size = struct.unpack_from("<HH", extra, at)
            body = extra[at + 4:at + 4 + size]
            at += 4 + size
            if tag != 0x7075 or len(body) < 5 or body[0] != 1:
                continue
            raw = info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437", "replace")
            if struct.unpack_from("<I", body, 1)[0] == zlib.crc32(raw):
                info.filename = body[5:].decode("utf-8", "replace")
                renamed = True
            break
    if renamed:
        z.NameToInfo = {i.filename: i for i in z.infolist()}
    return z


def open_package(path):
    """A zip package with its entries under the names a zip reader gives them (zipfile's errors)."""
    return unicode_names(zipfile.ZipFile(path))


def _open_zip(path):
    try:
        return open_package(path)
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


def printed_headers(body, settings, pages=None):
    """(kind, relationship id) of the headers and footers some page prints, in the sections'
    order; pages: how many pages our print has (a one-page document prints no even-page
    header)."""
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
    return used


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

        for kind, rid in printed_headers(body, settings, pages):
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


def format_date(value, fmt, day0=False):
    """A date or time as its number format shows it (the common codes); day0: the serial number
    is below 1, which shows the day before 1 January 1900 as 0 January 1900 (a Saturday)."""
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
            out.append(days[5 if day0 else value.weekday()])
        elif lc == "ddd":
            out.append(days[5 if day0 else value.weekday()][:3])
        elif lc == "dd":
            out.append("%02d" % (0 if day0 else value.day))
        elif lc == "d":
            out.append(str(0 if day0 else value.day))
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


def _round_half_up(value, decimals):
    """The value at the decimals, a half rounded away from zero as the workbooks' programs do
    (Python's formatting rounds a half to even: 6.5 to 6)."""
    import decimal
    q = decimal.Decimal(1).scaleb(-decimals)
    try:
        return float(decimal.Decimal("%.15g" % value).quantize(q, rounding=decimal.ROUND_HALF_UP))
    except decimal.InvalidOperation:
        return value


_FRACTION = re.compile(r"^(?P<int>[#0?,]*[#0?]\s+)?(?P<num>[#0?]+)\s*/\s*(?P<den>[#0?]+|\d+)")


def format_fraction(value, fmt):
    """A number in a fraction format (# ?/?, # ??/16, ?/?) as its text, the sign apart; None when
    the format shows no fraction."""
    import fractions
    sections = fmt.split(";")
    section = sections[1] if value < 0 and len(sections) > 1 else sections[0]
    core = re.sub(r'"[^"]*"|\[[^\]]*\]|_.|\*.', "", section)
    core = re.sub(r"\\(.)", r"\1", core).strip()
    core = re.sub(r"^[^#0?]*", "", core)
    m = _FRACTION.match(core)
    if not m:
        return None
    a = abs(value)
    whole = int(a) if m.group("int") else 0
    rest = a - whole
    den = m.group("den")
    if den.isdigit():
        d = int(den) or 1
        n = int(_round_half_up(rest * d, 0))
    else:
        f = fractions.Fraction(rest).limit_denominator(10 ** len(den) - 1)
        n, d = f.numerator, f.denominator
    if m.group("int") and n == d:
        whole, n = whole + 1, 0
    if not m.group("int"):
        n += whole * d
        whole = 0
    if n == 0:
        text = str(whole)
    else:
        text = ("%d " % whole if whole else "") + "%d/%d" % (n, d)
    return ("-" if value < 0 and len(sections) == 1 else "") + text


def format_number(value, fmt):
    """A number's shown text, roughly (the comparison also takes any printed number equal to the
    value at the printed precision)."""
    if not fmt or fmt.lower() == "general" or fmt == "@":
        if value == int(value) and abs(value) < 1e15:
            return str(int(value))
        return "%.10g" % value
    fraction = format_fraction(value, fmt)
    if fraction is not None:
        return fraction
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
    return text.format(_round_half_up(v, decimals)) + ("%" if percent else "")


def text_shown(text, fmt):
    """A text as its cell's format shows it: a format of four sections shows the fourth's literal
    words with the text where it has @, nothing of it where it has none (;;; hides it)."""
    sections = (fmt or "").split(";")
    if len(sections) < 4:
        return text
    section = sections[3]
    literal = "".join(q[1:-1] if q.startswith('"') else q[1:] for q in re.findall(r'"[^"]*"|\\.', section))
    if "@" not in section:
        return literal
    return literal + text if section.index("@") > len(section) / 2 else text + literal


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
    merged, merges = {}, []
    try:
        for m in ws.merged_cells.ranges:
            merged[(m.min_row, m.min_col)] = (m.max_row, m.max_col)
            merges.append((m.min_row, m.min_col, m.max_row, m.max_col))
    except AttributeError:
        pass
    # a cell that holds a value, an empty text among them, stops a text running on
    filled = set()
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                filled.add((cell.row, cell.column))
    try:
        default_points = float(book._fonts[0].sz or 11)
    except (AttributeError, IndexError, TypeError, ValueError):
        default_points = 11.0

    try:
        default_height = float(ws.sheet_format.defaultRowHeight or 15)
    except (AttributeError, TypeError, ValueError):
        default_height = 15.0

    def row_height(r):
        d = ws.row_dimensions.get(r) if hasattr(ws.row_dimensions, "get") else None
        # a row without a stored height is the sheet's default height, as Excel opens it
        return float(d.ht) if d is not None and d.ht else default_height
    page = SheetLayout.PAGE
    try:
        setup = ws.page_setup
        fit = ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage
        if fit and (setup.fitToWidth is None or int(setup.fitToWidth) > 0):
            page = None                  # scaled to the page's width: nothing is cut at its edge
        else:
            if setup.orientation == "landscape":
                page = int(page * 1.45)
            if setup.scale and int(setup.scale) > 0:
                page = int(page * 100 / int(setup.scale))
    except (AttributeError, TypeError, ValueError):
        pass
    layout = SheetLayout(lambda c: 0 if c in hidden_cols else widths.get(c, default_width), filled, merges,
                         row_height, default_points, 16384, page)
    besides = set()
    for row in ws.iter_rows():
        for cell in row:
            v = cell.value
            if v is None or (isinstance(v, str) and not v.strip()):
                continue
            r, c = cell.row, cell.column
            if r in hidden_rows or c in hidden_cols or not _in_areas(areas, r, c) or (r, c) in volatile:
                continue
            ref = "%s!%s%d" % (name, col_name(c), r)
            fmt = cell.number_format or "General"
            al = cell.alignment
            align = (al.horizontal if al is not None else None) or "general"
            if isinstance(v, str):
                points = cell.font.sz if cell.font is not None and cell.font.sz else None
                cut, beside = layout.cut(r, c, text_shown(v, fmt), align, bool(al is not None and al.wrap_text),
                                         float(points) if points else None, merged.get((r, c)))
                if cut:
                    ref += CUT
                    if beside:
                        besides.add(beside)
                elif align == "fill":
                    ref += FILL
            if not show_zeros and isinstance(v, (int, float)) and not isinstance(v, bool) and v == 0:
                continue
            item = _cell_item(ref, v, fmt)
            if item:
                items.append(item)
    return _beside_cuts(items, besides)


CUT = " (may be cut)"
# A text cell beside one that may be cut: its first or last word may be read joined to the cut
# text.
AFTER_CUT = " (beside a cut)"
# A text of the fill alignment: repeated across its cell, its words read as one repeated word.
FILL = " (fill)"


def _beside_cuts(items, besides=()):
    def cell(ref):
        m = re.search(r"!([A-Z]+)(\d+)", ref)
        return (int(m.group(2)), _col_index(m.group(1))) if m else None
    cut = {cell(p[0]) for p in items if p[0].endswith(CUT)}
    besides = set(besides)
    out = []
    for p in items:
        at = cell(p[0])
        if len(p) == 2 and not p[0].endswith(CUT) and at and \
                ((at[0], at[1] - 1) in cut or (at[0], at[1] + 1) in cut or at in besides):
            p = (p[0] + AFTER_CUT, p[1])
        out.append(p)
    return out


def _text_chars(text):
    """A text's width in characters of the standard font's digit: capitals and wide characters
    take more (a generous measure, so that a text that may not fit is taken as one)."""
    return 1.05 * sum(1.6 if ch in "mwMW" or unicodedata.east_asian_width(ch) in "WF" else 1.3 if ch.isupper() else 1.0
                      for ch in text)


def _wrapped_lines(text, width):
    """The lines a wrapped text takes in a column of width characters: broken at blanks, a word
    wider than the column broken where it reaches the edge."""
    width = max(1.0, width - 0.5)
    lines = 0
    for para in text.split("\n"):
        lines += 1
        used = 0.0
        for word in para.split(" "):
            w = _text_chars(word)
            if used and used + 1 + w <= width:
                used += 1 + w
                continue
            if used:
                lines += 1
            while w > width:
                lines += 1
                w -= width
            used = w
    return lines


class SheetLayout:
    """What decides whether a cell's text fits where it prints: the columns' widths (characters),
    the cells that hold a value, the merged ranges and the rows' heights (points; None for a row
    of automatic height). Rows and columns count from 1."""

    # A portrait page's printable width in characters of the standard font (A4 or Letter, the
    # usual margins): a column wider than that is cut at the page's edge.
    PAGE = 85

    def __init__(self, width, filled, merges, row_height, default_points, last_col, page=PAGE):
        self.width, self.filled, self.row_height, self.page = width, filled, row_height, page
        self.default_points, self.last_col = default_points or 11, last_col
        self.covered = set()
        for r1, c1, r2, c2 in merges:
            if (r2 - r1 + 1) * (c2 - c1 + 1) <= 100000:
                self.covered.update((r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1))

    def stops(self, r, c):
        return (r, c) in self.filled or (r, c) in self.covered

    def run(self, r, c, need, step):
        """How far a text of need characters from column c gets on the empty cells in the step's
        direction: (short, the cell that stops it or None)."""
        k = c + step
        while need > 0:
            if k < 1:
                return True, None        # the sheet's left edge
            if k > self.last_col:
                return True, None        # the sheet's right edge
            if self.stops(r, k):
                return True, (r, k)
            need -= self.width(k)
            k += step
        return False, None

    def cut(self, r, c, text, align, wrap, points, merge=None):
        """(whether the text may not show whole, the cell whose first word it may run into)."""
        scale = (points or self.default_points) / self.default_points
        if merge:
            r2, c2 = merge
            width = sum(self.width(k) for k in range(c, c2 + 1))
            heights = [self.row_height(k) for k in range(r, r2 + 1)]
            height = None if any(h is None for h in heights) else sum(heights)
            beside = (r, c2 + 1)
        else:
            width, height, beside = self.width(c), self.row_height(r), None
        if self.page and width > self.page and max(_text_chars(line) for line in text.split("\n")) * scale > self.page:
            return True, None            # a column wider than the page: its text's end is cut
        if wrap or align in ("justify", "distributed"):
            lines = _wrapped_lines(text, width / scale)
            line = 1.25 * (points or self.default_points)
            fit = max(1, int((409 if height is None else height) / line + 0.05))
            return lines > fit, beside
        if "\n" in text.strip():
            return True, beside
        need = max(_text_chars(line) for line in text.split("\n")) * scale - width
        if need <= 0 or align == "fill":
            return False, None
        if merge:
            return True, beside
        if align == "right":
            return self.run(r, c, need, -1)
        if align in ("center", "centerContinuous"):
            left = self.run(r, c, need / 2, -1)
            right = self.run(r, c, need / 2, 1)
            return left[0] or right[0], right[1] or left[1]
        return self.run(r, c, need, 1)


# The short date format (built-in 14) shows the year in four digits, whatever its stored code says.
_SHORT_DATE = ("m/d/yy", "mm-dd-yy", "m/d/yyyy")


_VOLATILE = re.compile(r"\b(RAND|RANDBETWEEN|NOW|TODAY)\s*\(", re.I)
# A reference of a formula: an optional sheet ('quoted' or plain) and a cell or a range of cells.
_FORMULA_REF = re.compile(r"(?<![\w.])(?:(?:'((?:[^']|'')+)'|([A-Za-z_][\w.]*))!)?\$?([A-Za-z]{1,3})\$?(\d+)"
                          r"(?::\$?([A-Za-z]{1,3})\$?(\d+))?(?![\w(])")
_FORMULA_WORD = re.compile(r"[A-Za-z_][\w.]*")


def _formula_refs(text, sheet, names):
    """The (sheet, r1, c1, r2, c2) areas a formula's text reads: its cell references and those of
    the defined names it uses (strings left out)."""
    text = re.sub(r'"[^"]*"', '""', text)
    areas = []
    for m in _FORMULA_REF.finditer(text):
        where = (m.group(1) or "").replace("''", "'") or m.group(2) or sheet
        c1, r1 = _col_index(m.group(3).upper()), int(m.group(4))
        c2, r2 = (_col_index(m.group(5).upper()), int(m.group(6))) if m.group(5) else (c1, r1)
        areas.append((where.lower(), min(r1, r2), min(c1, c2), max(r1, r2), max(c1, c2)))
    for w in set(_FORMULA_WORD.findall(text)):
        areas += names.get(w.lower(), [])
    return areas


def _volatile_cells(path, title, every_sheet=False):
    """(row, column) of the sheet's formulas that give another value at each calculation (RAND,
    NOW, TODAY, a DATEVALUE of a date without its year...), and of those that read such a cell,
    in a cell or through a defined name: the value stored is not what a print made later shows.
    A workbook that calculates by iteration adds its formulas in a reference cycle and those
    reading them: their values are where the writer's iterations stopped, and the next
    calculation goes on from there. every_sheet: the number of such cells in all the
    workbook's sheets instead."""
    none = 0 if every_sheet else set()
    try:
        if path.lower().endswith(".xls"):
            formulas, names, iterates = _xls_formulas(path)
        else:
            formulas, names, iterates = _xlsx_formulas(path)
    except Exception:
        return none
    if not formulas:
        return none
    found = _changing_cells(formulas, names, iterates)
    if every_sheet:
        return len(found)
    return {(r, c) for sh, r, c in found if sh == title.lower()}


def _xlsx_formulas(path):
    """{(sheet, row, column): formula text}, {name: areas}, whether the workbook iterates; no
    formulas when none could change at a calculation."""
    import openpyxl
    with zipfile.ZipFile(path) as z:
        volatile = any(_changes_each_time(z.read(i).decode("utf-8", "replace")) for i in z.infolist()
                       if i.filename.startswith("xl/worksheets/"))
        iterates = False
        try:
            book_xml = z.read("xl/workbook.xml").decode("utf-8", "replace")
            iterates = bool(re.search(r"<(?:\w+:)?calcPr\b[^>]*\biterate=\"(?:1|true)\"", book_xml))
        except KeyError:
            pass
        if not volatile and not iterates:
            return {}, {}, False
    book = openpyxl.load_workbook(path)
    names = {}
    try:
        for n in book.defined_names.definedName:
            names.setdefault(n.name.lower(), []).extend(_formula_refs(n.attr_text or "", "", {}))
    except Exception:
        pass
    formulas = {}
    for ws in book.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, str) and c.value.startswith("="):
                    formulas[(ws.title.lower(), c.row, c.column)] = c.value
    return formulas, names, iterates


def _xls_formulas(path, every=False):
    """The same of a BIFF8 workbook: its FORMULA records (a shared formula's cells through their
    SHRFMLA) decompiled by xlrd; every: all its formulas, whether any changes or not."""
    import xlrd
    from xlrd import formula as xfm
    quiet = open(os.devnull, "w")
    book = xlrd.open_workbook(path, on_demand=True, logfile=quiet)
    if book.biff_version < 80:
        return {}, {}, False
    mem = book.mem
    iterates = False
    formulas = {}
    for sx, pos in enumerate(book._sh_abs_posn):
        name = book._sheet_names[sx].lower()
        shared, cells, depth = {}, [], 0
        while pos + 4 <= len(mem):
            code, size = struct.unpack_from("<HH", mem, pos)
            data = mem[pos + 4:pos + 4 + size]
            pos += 4 + size
            if code in (0x0809, 0x0409, 0x0209, 0x0009):
                depth += 1
            elif code == 0x000A:
                depth -= 1
                if depth <= 0:
                    break
            elif depth == 1 and code == 0x0011 and size >= 2:      # ITERATION
                iterates = iterates or struct.unpack_from("<H", data, 0)[0] != 0
            elif depth == 1 and code == 0x0006 and size >= 22:
                r, c = struct.unpack_from("<HH", data, 0)
                cce = struct.unpack_from("<H", data, 20)[0]
                cells.append((r, c, data[22:22 + cce], cce))
            elif depth == 1 and code == 0x04BC and size >= 10:
                r1, _, c1 = struct.unpack_from("<HHB", data, 0)
                cce = struct.unpack_from("<H", data, 8)[0]
                shared[(r1, c1)] = (data[10:10 + cce], cce)
        for r, c, rgce, cce in cells:
            kind = xfm.FMLA_TYPE_CELL
            if rgce[:1] == b"\x01" and len(rgce) >= 5:
                master = struct.unpack_from("<HH", rgce, 1)
                if master not in shared:
                    continue
                rgce, cce = shared[master]
                kind = xfm.FMLA_TYPE_SHARED
            try:
                text = xfm.decompile_formula(book, rgce, cce, kind, r, c)
            except Exception:
                continue
            if text:
                formulas[(name, r + 1, c + 1)] = "=" + text
    if not every and not any(_changes_each_time(t) for t in formulas.values()) and not iterates:
        return {}, {}, False
    names = {}
    for n in getattr(book, "name_obj_list", []):
        text = getattr(n, "formula_text", None)
        if text:
            names.setdefault(n.name.lower(), []).extend(_formula_refs(text, "", {}))
    return formulas, names, iterates


# A DATEVALUE of a literal date without a year takes the year of the day it is calculated.
_YEARLESS_DATEVALUE = re.compile(r'\bDATEVALUE\s*\(\s*"([^"]*)"\s*\)', re.I)


def _changes_each_time(text):
    if _VOLATILE.search(re.sub(r'"[^"]*"', '""', text)):
        return True
    for m in _YEARLESS_DATEVALUE.finditer(text):
        parts = [p for p in re.split(r"[-/ ,.]+", m.group(1).strip()) if p]
        if len(parts) < 3 and not any(p.isdigit() and len(p) >= 3 for p in parts):
            return True
    return False


def _changing_cells(formulas, names, iterates):
    """The keys of the formulas that change at each calculation and of those reading them."""
    import bisect
    by_column = {}
    for (sh, r, c) in formulas:
        by_column.setdefault((sh, c), []).append(r)
    for rows in by_column.values():
        rows.sort()
    reads = {}
    for key, text in formulas.items():
        got = set()
        for sh, r1, c1, r2, c2 in _formula_refs(text, key[0], names):
            sh = sh or key[0]
            for c in range(c1, min(c2, 16384) + 1):
                rows = by_column.get((sh, c))
                if rows:
                    got.update((sh, r, c) for r in rows[bisect.bisect_left(rows, r1):bisect.bisect_right(rows, r2)])
        reads[key] = got
    seeds = {k for k, t in formulas.items() if _changes_each_time(t)}
    if iterates:
        seeds |= _in_cycles(reads)
    # the cells reading them, however far
    readers = {}
    for k, got in reads.items():
        for g in got:
            readers.setdefault(g, set()).add(k)
    found, todo = set(seeds), list(seeds)
    while todo:
        for k in readers.get(todo.pop(), ()):
            if k not in found:
                found.add(k)
                todo.append(k)
    return found


def _in_cycles(reads):
    """The keys of a graph (key -> keys it reads) that stand in a cycle (Tarjan's components of
    more than one key, or a key reading itself)."""
    index, low, on, stack, out, n = {}, {}, set(), [], set(), [0]
    for root in reads:
        if root in index:
            continue
        work = [(root, iter(reads.get(root, ())))]
        index[root] = low[root] = n[0]
        n[0] += 1
        stack.append(root)
        on.add(root)
        while work:
            v, it = work[-1]
            w = next(it, None)
            if w is not None:
                if w not in reads:
                    continue
                if w not in index:
                    index[w] = low[w] = n[0]
                    n[0] += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(reads.get(w, ()))))
                elif w in on:
                    low[v] = min(low[v], index[w])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                part = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    part.append(w)
                    if w == v:
                        break
                if len(part) > 1 or v in reads.get(v, ()):
                    out.update(part)
    return out


def elapsed(days, fmt):
    """A duration in an elapsed-time format ([h]:mm:ss, [h]:mm, [mm]:ss): the whole hours or
    minutes, then the codes the format goes on with."""
    seconds = round(days * 86400)
    core = _strip_format(fmt.split(";")[0].replace("[", "{").replace("]", "}")).lower()
    if re.search(r"\{h+\}", core):
        text = "%d:%02d" % (seconds // 3600, seconds // 60 % 60)
        return text + (":%02d" % (seconds % 60) if "s" in core else "")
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
        written = fmt
        if fmt.lower() in _SHORT_DATE:
            fmt = "m/d/yyyy"
        if not is_date_format(fmt):
            fmt = "yyyy-mm-dd" if not isinstance(v, datetime.time) else "hh:mm:ss"
        # a time alone (a serial number below 1) in a format with a day or year: 0 January 1900
        day0 = isinstance(v, datetime.time) and bool(re.search(r"[yd]", _strip_format(fmt.split(";")[0]).lower()))
        shown = format_date(v, fmt, day0)
        alts = [format_date(v, re.sub(r"(?i)(?<!y)yy(?!y)", "yyyy", fmt), day0)]
        if written != fmt and is_date_format(written):
            # a format of its own that reads as the short date's code shows the year as written
            alts.append(format_date(v, written, day0))
        if not isinstance(v, (datetime.time, datetime.timedelta)):
            alts += [format_date(v, "yyyy-mm-dd hh:mm:ss"), format_date(v, "m/d/yyyy h:mm")]
        return (ref, shown, None, alts)
    if isinstance(v, (int, float)):
        if shows_nothing(v, fmt):
            return None
        return (ref, format_number(float(v), fmt), float(v))
    # the format's escape of a character (_x000D_ a carriage return), which openpyxl keeps as read
    text = text_shown(re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), str(v)), fmt)
    return (ref, text + "\n") if text.strip() else None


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
    volatile = _volatile_cells(path, sh.name)
    constants = None
    items = []
    default_width = (getattr(sh, "defcolwidth", None) or 8.43)
    if getattr(sh, "standardwidth", None):
        default_width = sh.standardwidth / 256
    widths = {c: info.width / 256 for c, info in getattr(sh, "colinfo_map", {}).items()}

    # 1-based and inclusive, as the layout counts (xlrd's ranges are 0-based and half-open)
    merges = [(rlo + 1, clo + 1, rhi, chi) for rlo, rhi, clo, chi in getattr(sh, "merged_cells", [])]
    merged = {(r1, c1): (r2, c2) for r1, c1, r2, c2 in merges}
    empty = (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)
    filled = {(r + 1, c + 1) for r in range(sh.nrows) for c in range(sh.ncols) if sh.cell_type(r, c) not in empty}
    fonts = getattr(book, "font_list", None) or []
    default_points = fonts[0].height / 20 if fonts and fonts[0].height else 10.0
    rowinfo = getattr(sh, "rowinfo_map", {})
    default_height = (getattr(sh, "default_row_height", None) or 255) / 20

    def row_height(r):
        info = rowinfo.get(r - 1)
        return info.height / 20 if info is not None else default_height
    layout = SheetLayout(lambda c: 0 if c in hidden_cols else widths.get(c - 1, default_width), filled, merges,
                         row_height, default_points, 256)
    aligns = {0: "general", 1: "left", 2: "center", 3: "right", 4: "fill", 5: "justify", 6: "centerContinuous",
              7: "distributed"}
    besides = set()
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in empty:
                continue
            if r + 1 in hidden_rows or c + 1 in hidden_cols or not _in_areas(areas, r + 1, c + 1) or \
                    (r + 1, c + 1) in volatile:
                continue
            ref = "%s!%s%d" % (sh.name, col_name(c + 1), r + 1)
            fmt = "General"
            try:
                xf = book.xf_list[cell.xf_index]
                fmt = book.format_map[xf.format_key].format_str
            except (AttributeError, IndexError, KeyError, TypeError):
                pass
            fill = False
            if cell.ctype == xlrd.XL_CELL_TEXT:
                wrap, align, points = False, "general", None
                try:
                    xf = book.xf_list[cell.xf_index]
                    wrap = bool(xf.alignment.text_wrapped)
                    align = aligns.get(xf.alignment.hor_align, "general")
                    points = fonts[xf.font_index].height / 20 or None
                except (AttributeError, IndexError, TypeError):
                    pass
                cut, beside = layout.cut(r + 1, c + 1, text_shown(cell.value, fmt), align, wrap, points,
                                         merged.get((r + 1, c + 1)))
                if cut:
                    ref += CUT
                    if beside:
                        besides.add(beside)
                fill = not cut and align == "fill"
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_TEXT:
                v = text_shown(v, fmt)
                if v.strip():
                    items.append((ref + (FILL if fill else ""), v + "\n"))
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                items.append((ref, "TRUE\n" if v else "FALSE\n"))
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                # A formula that is an error constant alone gives that error whatever value the
                # file kept for it (a stale #NAME? of =#N/A): a calculation shows the constant.
                if constants is None:
                    try:
                        constants = _xls_formulas(path, every=True)[0]
                    except Exception:
                        constants = {}
                text = constants.get((sh.name.lower(), r + 1, c + 1), "").lstrip("=").strip('"')
                if text not in xlrd.error_text_from_code.values():
                    text = xlrd.error_text_from_code.get(v, "")
                items.append((ref, text + "\n"))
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
    return _beside_cuts(items, besides)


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
    # Dates and slide numbers are computed anew by the print (the stored text is the last one).
    if ns == A and local == "fld" and ((el.get("type") or "").startswith("datetime") or el.get("type") == "slidenum"):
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


# ----------------------------------------------------------------------------- text formats

def _decoded(data):
    if data.startswith(b"\xff\xfe") or data.startswith(b"\xfe\xff"):
        return data.decode("utf-16", "replace")
    try:
        return data.decode("utf-8-sig")
    except UnicodeDecodeError:
        return data.decode("cp1252", "replace")


def text_items(path):
    """A text or CSV file: its text (a CSV's separators and quotes are no words)."""
    with open(path, "rb") as f:
        return [("text", _decoded(f.read()))]


_HTML_CONTROLS = re.compile("[\x00-\x08\x0b\x0e-\x1f\x7f]")


def html_items(path):
    """An HTML file's text: what the body shows, without scripts, styles and the head."""
    from html.parser import HTMLParser
    with open(path, "rb") as f:
        data = f.read()
    m = re.search(rb'charset=["\']?([\w-]+)', data[:4096], re.I)
    text = _decoded(data)
    if m:
        try:
            text = data.decode(m.group(1).decode("ascii"), "replace")
        except (LookupError, UnicodeDecodeError):
            pass
    items = []

    class Text(HTMLParser):
        skip = 0

        def handle_starttag(self, tag, attrs):
            if tag in ("script", "style", "head", "title"):
                self.skip += 1
            elif tag in ("br", "p", "div", "td", "th", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol",
                         "table", "dt", "dd", "blockquote", "pre", "hr"):
                items.append(("body", " "))

        def handle_endtag(self, tag):
            if tag in ("script", "style", "head", "title") and self.skip:
                self.skip -= 1

        def handle_data(self, data):
            # Control characters show nothing in a page (LibreOffice writes a field's marks
            # inside its word as such): they part no word.
            if not self.skip:
                items.append(("body", _HTML_CONTROLS.sub("", data)))
    parser = Text(convert_charrefs=True)
    parser.feed(text)
    parser.close()
    return items


# Destinations whose text is not the document's (tables, properties, pictures, field codes).
_RTF_SKIP = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "listtable", "listoverridetable",
             "rsidtbl", "generator", "fldinst", "xmlnstbl", "themedata", "colorschememapping",
             "latentstyles", "datastore", "object", "header", "footer", "headerl", "headerr",
             "headerf", "footerl", "footerr", "footerf", "annotation", "atnid", "atnauthor",
             "bkmkstart", "bkmkend", "revtbl", "filetbl", "pgdsctbl", "shpinst", "nonshppict"}


def rtf_items(path):
    """An RTF file's text: the groups a reader shows (the tables, properties, pictures, field
    codes and ignorable destinations left out), \\'hh and \\uN characters in the document's code
    page."""
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    m = re.search(r"\\ansicpg(\d+)", data[:2000])
    codepage = "cp%s" % (m.group(1) if m else "1252")
    try:
        b"a".decode(codepage)
    except LookupError:
        codepage = "cp1252"
    out, stack, skip, uc, pending = [], [], False, 1, 0
    i, n = 0, len(data)
    raw = bytearray()

    def flush():
        if raw:
            out.append(bytes(raw).decode(codepage, "replace"))
            raw.clear()
    while i < n:
        ch = data[i]
        if ch == "{":
            stack.append((skip, uc))
            i += 1
        elif ch == "}":
            flush()
            skip, uc = stack.pop() if stack else (False, 1)
            i += 1
        elif ch == "\\":
            m = re.compile(r"\\([a-zA-Z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\(.)", re.S).match(data, i)
            if not m:
                i += 1
                continue
            i = m.end()
            word, arg, hexa, sym = m.groups()
            if hexa is not None:
                if pending:
                    pending -= 1
                elif not skip:
                    raw.append(int(hexa, 16))
                continue
            if sym is not None:
                if sym == "*":
                    skip = True
                elif not skip and sym in "\\{}":
                    raw.extend(sym.encode("latin-1"))
                elif not skip and sym == "~":
                    raw.extend(b" ")
                continue
            if word in _RTF_SKIP:
                skip = True
            elif word == "uc" and arg is not None:
                uc = int(arg)
            elif word == "u" and arg is not None:
                if not skip:
                    flush()
                    out.append(chr(int(arg) % 65536))
                pending = uc
            elif not skip and word in ("par", "line", "tab", "cell", "row", "sect", "page"):
                raw.extend(b" ")
        elif ch in "\r\n":
            i += 1
        else:
            if pending:
                pending -= 1
            elif not skip:
                raw.extend(ch.encode("latin-1"))
            i += 1
    flush()
    return [("body", "".join(out))]


# ----------------------------------------------------------------------------- dispatch

EXTRACTORS = {".docx": docx_items, ".xlsx": xlsx_items, ".xls": xls_items, ".pptx": pptx_items,
              ".ppt": ppt_items, ".txt": text_items, ".csv": text_items, ".html": html_items,
              ".htm": html_items, ".rtf": rtf_items}


def file_items(path, pages=None):
    ext = os.path.splitext(path)[1].lower()
    if ext not in EXTRACTORS:
        raise ExtractError("no extractor for %s" % ext)
    if ext == ".docx":
        return docx_items(path, pages)
    return EXTRACTORS[ext](path)


def main():
    """--extract FILE [PAGES]: the file's items as JSON on standard output (run in a process of
    its own, under a memory cap, by the harness: a damaged file may make a reader ask for much).
    --extract FILE --volatile: the number of a workbook's cells whose values change at each
    calculation (see _volatile_cells)."""
    import json
    import sys
    if len(sys.argv) < 3 or sys.argv[1] != "--extract":
        print("usage: fidelity_words.py --extract FILE [PAGES]", file=sys.stderr)
        return 2
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    if len(sys.argv) > 3 and sys.argv[3] == "--volatile":
        # the number of a workbook's cells whose value changes at each calculation, all sheets
        path = sys.argv[2]
        print(json.dumps({"volatile": _volatile_cells(path, "", True) if path.lower().endswith((".xlsx", ".xls")) else 0}))
        return 0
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
