#!/usr/bin/python3
"""The python3-docx side of the rich text peer test.

  docx_peer.py make OUT.docx   writes a document with the formats the test checks
  docx_peer.py dump IN.docx    prints its paragraphs and runs, one line each:
      P align=<left|center|right|justify> li=<twips> fi=<twips> ri=<twips> sb=<twips> sa=<twips> list=<0|1>
  (a list paragraph's indents are the list's and show as *)
      R <font> <half-points> <flags> <rrggbb> <text>
  where flags are b, i, u, s (strike), ^ (superscript), _ (subscript) or '-' for none.
"""
import sys

import docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.shared import Pt, RGBColor, Twips


def make(path):
    d = docx.Document()
    p = d.add_paragraph()
    p.alignment = WD_ALIGN_PARAGRAPH.CENTER
    p.paragraph_format.space_after = Twips(0)  # the template's Normal style has some
    for text, setup in [
        ("Plain ", lambda r: None),
        ("bold", lambda r: setattr(r, "bold", True)),
        (" ", lambda r: None),
        ("italic", lambda r: setattr(r, "italic", True)),
        (" ", lambda r: None),
        ("under", lambda r: setattr(r, "underline", True)),
        (" ", lambda r: None),
        ("strike", lambda r: setattr(r.font, "strike", True)),
        (" ", lambda r: None),
        ("red", lambda r: setattr(r.font.color, "rgb", RGBColor(0xFF, 0, 0))),
        (" ", lambda r: None),
        ("sup", lambda r: setattr(r.font, "superscript", True)),
        (" ", lambda r: None),
        ("sub", lambda r: setattr(r.font, "subscript", True)),
    ]:
        r = p.add_run(text)
        r.font.name = "Arial"
        r.font.size = Pt(10)
        setup(r)
    p2 = d.add_paragraph()
    p2.alignment = WD_ALIGN_PARAGRAPH.RIGHT
    p2.paragraph_format.left_indent = Twips(720)
    p2.paragraph_format.first_line_indent = Twips(-360)
    p2.paragraph_format.right_indent = Twips(360)
    p2.paragraph_format.space_before = Twips(120)
    p2.paragraph_format.space_after = Twips(240)
    r = p2.add_run("Courier ")
    r.font.name = "Courier New"
    r.font.size = Pt(14)
    r = p2.add_run("Times caf\u00e9")
    r.font.name = "Times New Roman"
    r.font.size = Pt(12)
    r.bold = True
    for text in ("First bullet", "Second bullet"):
        b = d.add_paragraph(style="List Bullet")
        b.paragraph_format.space_after = Twips(0)
        r = b.add_run(text)
        r.font.name = "Arial"
        r.font.size = Pt(10)
    d.save(path)


def twips(length):
    return 0 if length is None else int(round(length.twips))


def dump(path):
    d = docx.Document(path)
    aligns = {
        WD_ALIGN_PARAGRAPH.CENTER: "center",
        WD_ALIGN_PARAGRAPH.RIGHT: "right",
        WD_ALIGN_PARAGRAPH.JUSTIFY: "justify",
    }
    for p in d.paragraphs:
        f = p.paragraph_format
        numbered = p._p.pPr is not None and p._p.pPr.numPr is not None
        if not numbered and p.style is not None:
            ppr = p.style.element.pPr
            numbered = ppr is not None and ppr.numPr is not None
        indents = "li=* fi=*" if numbered else "li=%d fi=%d" % (twips(f.left_indent), twips(f.first_line_indent))
        print("P align=%s %s ri=%d sb=%d sa=%d list=%d" % (
            aligns.get(p.alignment, "left"), indents, twips(f.right_indent), twips(f.space_before),
            twips(f.space_after), 1 if numbered else 0))
        # Neighbouring runs of one format are one run.
        merged = []
        for r in p.runs:
            if not r.text:
                continue
            flags = ""
            flags += "b" if r.bold else ""
            flags += "i" if r.italic else ""
            flags += "u" if r.underline else ""
            flags += "s" if r.font.strike else ""
            flags += "^" if r.font.superscript else ""
            flags += "_" if r.font.subscript else ""
            color = r.font.color.rgb if r.font.color is not None and r.font.color.type is not None else None
            size = int(round(r.font.size.pt * 2)) if r.font.size is not None else 0
            key = (r.font.name, size, flags or "-", str(color or "000000").lower())
            if merged and merged[-1][0] == key:
                merged[-1][1] += r.text
            else:
                merged.append([key, r.text])
        for key, text in merged:
            print("R %s %d %s %s %s" % (key + (text,)))

if __name__ == "__main__":
    {"make": make, "dump": dump}[sys.argv[1]](sys.argv[2])
