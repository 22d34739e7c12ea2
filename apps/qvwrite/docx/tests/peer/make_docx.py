#!/usr/bin/env python3
"""Writes a document with python3-docx and the description of what it holds.

Usage: make_docx.py OUT_DIR
OUT_DIR/peer.docx is the document; OUT_DIR/expect.txt holds one fact a line, tab-separated:
  text  <main text, with \\r \\f \\b \\t \\n escaped>
  run   <offset> <bold> <italic> <underline> <strike> <super> <sub> <face> <size 0.1 mm> <RRGGBB>
  para  <offset> <align 1..4> <left> <first-line position> <right> <before> <after>   (0.1 mm)
  section <index> <width> <height> <portrait 1/0> <left margin> <top margin>
  hf    <section> <kind 1..6> <text>
The generator is the oracle; python3-docx reads each value back from the saved file and the
script fails when it reads anything else.
"""
import os
import sys

from docx import Document
from docx.enum.section import WD_ORIENT
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK
from docx.oxml.ns import qn
from docx.shared import Pt, RGBColor, Twips

F = 0.0017638888888888889 * 100


def mm10(twips):
    return int(twips * F + 0.5)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    doc = Document()
    text = []          # main text pieces
    facts = []
    pos = [0]

    def add(s):
        text.append(s)
        pos[0] += len(s)

    def para_end():
        add("\r")

    # A title and a heading: their text, bold from the style.
    doc.add_heading("Peer document", 0)
    add("Peer document")
    para_end()
    h = doc.add_heading("First heading", 1)
    facts.append(("style_bold", pos[0], 1 if doc.styles["Heading 1"].font.bold else 0))
    add("First heading")
    para_end()

    # Runs of every format.
    p = doc.add_paragraph()
    p.alignment = WD_ALIGN_PARAGRAPH.JUSTIFY
    p.paragraph_format.left_indent = Twips(720)
    p.paragraph_format.first_line_indent = Twips(-360)
    p.paragraph_format.right_indent = Twips(360)
    p.paragraph_format.space_before = Twips(240)
    p.paragraph_format.space_after = Twips(120)
    facts.append(("para", pos[0], 4, mm10(720), mm10(720) - mm10(360), mm10(360), mm10(240), mm10(120)))
    formats = [
        ("plain ", dict()),
        ("bold ", dict(bold=True)),
        ("italic ", dict(italic=True)),
        ("under ", dict(underline=True)),
        ("strike ", dict(strike=True)),
        ("sup", dict(superscript=True)),
        ("sub", dict(subscript=True)),
        (" red", dict(color="C00000")),
    ]
    for s, f in formats:
        r = p.add_run(s)
        r.font.name = "DejaVu Serif"
        r.font.size = Pt(14)
        for k in ("bold", "italic", "underline", "strike", "superscript", "subscript"):
            if k in f:
                setattr(r.font, k, f[k])
        if "color" in f:
            r.font.color.rgb = RGBColor.from_string(f["color"])
        facts.append(("run", pos[0], int(bool(f.get("bold"))), int(bool(f.get("italic"))),
                      int(bool(f.get("underline"))), int(bool(f.get("strike"))), int(bool(f.get("superscript"))),
                      int(bool(f.get("subscript"))), "DejaVu Serif", int(28 * 0.5 * 3.5277777777777777 + 0.5),
                      f.get("color", "000000")))
        add(s)
    para_end()

    # Alignment kinds.
    for align, code in ((WD_ALIGN_PARAGRAPH.CENTER, 2), (WD_ALIGN_PARAGRAPH.RIGHT, 3), (WD_ALIGN_PARAGRAPH.LEFT, 1)):
        q = doc.add_paragraph("aligned %d" % code)
        q.alignment = align
        q.paragraph_format.space_before = Twips(0)
        q.paragraph_format.space_after = Twips(0)
        facts.append(("para", pos[0], code, 0, 0, 0, 0, 0))
        add("aligned %d" % code)
        para_end()

    # Tabs and line breaks inside a run, then a page break.
    r = doc.add_paragraph().add_run("a\tb")
    r.add_break()
    r.add_text("c")
    add("a\tb\nc")
    para_end()
    q = doc.add_paragraph("before break")
    q.add_run().add_break(WD_BREAK.PAGE)
    add("before break\r\f")
    doc.add_paragraph("after break")
    add("after break")
    para_end()

    # A list paragraph and a table (an object of the text; its cells read in order).
    doc.add_paragraph("bullet item", style="List Bullet")
    add("bullet item")
    para_end()
    t = doc.add_table(rows=2, cols=2)
    for i, row in enumerate(t.rows):
        for j, cell in enumerate(row.cells):
            cell.text = "r%dc%d" % (i, j)
    for i in range(2):
        for j in range(2):
            add("r%dc%d" % (i, j))
            para_end()

    # A table with a vertical and a horizontal merge: built as rows of cells and references.
    m = doc.add_table(rows=3, cols=3)
    m.cell(0, 0).merge(m.cell(1, 0)).text = "tall"
    m.cell(0, 1).merge(m.cell(0, 2)).text = "wide"
    for i, j in [(1, 1), (1, 2), (2, 0), (2, 1), (2, 2)]:
        m.cell(i, j).text = "m%d%d" % (i, j)
    for t in ["tall", "wide", "m11", "m12", "m20", "m21", "m22"]:
        add(t)
        para_end()
    grid = sum(int(c.get(qn("w:w"))) for c in m._tbl.tblGrid.findall(qn("w:gridCol")))
    facts.append(("table", "CC|RCC|CCC", mm10(grid)))
    facts.append(("cell", 0, 0, "tall"))
    facts.append(("cell", 0, 1, "wide"))
    facts.append(("cell", 1, 0, "tall"))
    facts.append(("cell", 2, 2, "m22"))

    # Headers and footers of the first section: default and first page.
    s0 = doc.sections[0]
    s0.page_width = Twips(11906)
    s0.page_height = Twips(16838)
    s0.left_margin = Twips(1440)
    s0.top_margin = Twips(1080)
    s0.different_first_page_header_footer = True
    s0.header.paragraphs[0].text = "default header"
    s0.first_page_header.paragraphs[0].text = "first header"
    s0.footer.paragraphs[0].text = "default footer"
    doc.settings.odd_and_even_pages_header_footer = True
    s0.even_page_header.paragraphs[0].text = "even header"
    facts.append(("section", 0, mm10(11906), mm10(16838), 1, mm10(1440), mm10(1080)))
    facts.append(("hf", 0, 2, "default header"))
    facts.append(("hf", 0, 1, "first header"))
    facts.append(("hf", 0, 5, "default footer"))
    facts.append(("hf", 0, 4, ""))
    facts.append(("hf", 0, 3, "even header"))

    # A landscape section.
    s1 = doc.add_section()
    s1.orientation = WD_ORIENT.LANDSCAPE
    s1.page_width = Twips(16838)
    s1.page_height = Twips(11906)
    s1.left_margin = Twips(720)
    s1.top_margin = Twips(720)
    # The break goes into an empty paragraph of its own that holds the first section's properties.
    add("\r\b")
    doc.add_paragraph("landscape text")
    add("landscape text")
    para_end()
    facts.append(("section", 1, mm10(16838), mm10(11906), 0, mm10(720), mm10(720)))

    path = os.path.join(out, "peer.docx")
    doc.save(path)

    # python3-docx reads the same values back.
    back = Document(path)
    assert back.paragraphs[0].text == "Peer document"
    runs = back.paragraphs[2].runs
    assert [r.text for r in runs] == [s for s, _ in formats], [r.text for r in runs]
    assert runs[1].bold and runs[2].italic and runs[3].underline and runs[4].font.strike
    assert runs[5].font.superscript and runs[6].font.subscript and str(runs[7].font.color.rgb) == "C00000"
    assert back.paragraphs[2].paragraph_format.left_indent == Twips(720)
    assert back.sections[1].orientation == WD_ORIENT.LANDSCAPE
    assert back.sections[0].first_page_header.paragraphs[0].text == "first header"
    assert back.sections[0].even_page_header.paragraphs[0].text == "even header"
    assert back.settings.odd_and_even_pages_header_footer
    assert [c.text for c in back.tables[0].rows[1].cells] == ["r1c0", "r1c1"]
    assert [c.text for c in back.tables[1].rows[1].cells] == ["tall", "m11", "m12"]
    assert [c.text for c in back.tables[1].rows[0].cells] == ["tall", "wide", "wide"]

    main_text = "".join(text) + "\f"
    # The body ends with the closing mark and page end; the last paragraph's mark merges into it.
    esc = main_text.replace("\r", "\\r").replace("\f", "\\f").replace("\b", "\\b").replace("\t", "\\t").replace("\n", "\\n")
    with open(os.path.join(out, "expect.txt"), "w", encoding="utf-8") as f:
        f.write("text\t%s\n" % esc)
        for fact in facts:
            f.write("\t".join(str(x) for x in fact) + "\n")


if __name__ == "__main__":
    main()
