#!/usr/bin/env python3
"""Writes a long document with python3-docx for the import benchmark.

Usage: make_bench_docx.py OUT.docx PAGES [--busy]
Per page: a heading, list items and body paragraphs with run formats; a table every ten pages
and a picture (made by ImageMagick when it is there) every twenty; a header and footer. With
--busy every page also holds a table of five rows and a floating drawn shape (VML), as long
reports and forms do.
"""
import os
import subprocess
import sys
import tempfile

from docx import Document
from docx.oxml import parse_xml
from docx.shared import Inches, Pt

SHAPE = ('<w:r xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
         'xmlns:v="urn:schemas-microsoft-com:vml"><w:pict><v:rect style="position:absolute;'
         'margin-left:300pt;margin-top:20pt;width:80pt;height:40pt;z-index:1;'
         'mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph" '
         'fillcolor="#dde8f4" strokecolor="#1f4e79"/></w:pict></w:r>')


def main():
    out, pages = sys.argv[1], int(sys.argv[2])
    busy = "--busy" in sys.argv[3:]
    doc = Document()
    section = doc.sections[0]
    section.header.paragraphs[0].text = "Benchmark header"
    section.footer.paragraphs[0].text = "Benchmark footer"
    picture = None
    if os.path.exists("/usr/bin/convert"):
        picture = os.path.join(tempfile.mkdtemp(), "p.png")
        subprocess.run(["/usr/bin/convert", "-size", "64x48", "gradient:blue-yellow", picture], check=True)
    text = ("Plain text of the paragraph, long enough to wrap once or twice on the page, with words "
            "that a reader would expect in a report of some length. ")
    for page in range(pages):
        doc.add_heading("Page %d" % (page + 1), 1)
        for i in range(3):
            doc.add_paragraph("List item %d" % i, style="List Bullet")
        for i in range(6):
            p = doc.add_paragraph(text)
            r = p.add_run("bold words")
            r.bold = True
            r = p.add_run(" and an italic end.")
            r.italic = True
            r.font.size = Pt(12)
        if busy:
            doc.paragraphs[-1]._p.append(parse_xml(SHAPE))
            t = doc.add_table(rows=5, cols=3)
            for row in t.rows:
                for cell in row.cells:
                    cell.text = "busy cell"
        if page % 10 == 9:
            t = doc.add_table(rows=4, cols=3)
            for row in t.rows:
                for cell in row.cells:
                    cell.text = "cell"
        if picture and page % 20 == 19:
            doc.add_picture(picture, width=Inches(1))
        doc.add_page_break()
    doc.save(out)


if __name__ == "__main__":
    main()
