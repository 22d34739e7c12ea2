#!/usr/bin/env python3
"""Writes a long document with python3-docx for the import benchmark.

Usage: make_bench_docx.py OUT.docx PAGES [--busy]
       make_bench_docx.py OUT.docx PICTURES --floating
Per page: a heading, list items and body paragraphs with run formats; a table every ten pages
and a picture (made by ImageMagick when it is there) every twenty; a header and footer. With
--busy every page also holds a table of five rows and a floating drawn shape (VML), as long
reports and forms do. With --floating the document is PICTURES floating pictures, each anchored
to a paragraph of its own text (placed from the column and the paragraph, the text wrapping round
it), two a page, as illustrated reports are.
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


ANCHOR = ('<w:r xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
          'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
          'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
          'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:drawing>'
          '<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="%(z)d" '
          'behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
          '<wp:positionH relativeFrom="column"><wp:posOffset>%(x)d</wp:posOffset></wp:positionH>'
          '<wp:positionV relativeFrom="paragraph"><wp:posOffset>%(y)d</wp:posOffset></wp:positionV>'
          '<wp:extent cx="1371600" cy="1028700"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
          '<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="%(z)d" name="Picture %(z)d"/>'
          '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
          '<pic:pic><pic:nvPicPr><pic:cNvPr id="%(z)d" name="p.png"/><pic:cNvPicPr/></pic:nvPicPr>'
          '<pic:blipFill><a:blip r:embed="%(rid)s"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
          '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1371600" cy="1028700"/></a:xfrm>'
          '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
          '</wp:anchor></w:drawing></w:r>')


def floating(out, pictures):
    doc = Document()
    picture = os.path.join(tempfile.mkdtemp(), "p.png")
    subprocess.run(["/usr/bin/convert", "-size", "64x48", "gradient:blue-yellow", picture], check=True)
    rid, _ = doc.part.get_or_add_image(picture)
    text = ("Text of the paragraph beside the picture, long enough to run along its side for a few "
            "lines before the next paragraph starts below it. ")
    for i in range(pictures):
        if i % 2 == 0:
            doc.add_heading("Figures %d and %d" % (i + 1, i + 2), 2)
        p = doc.add_paragraph(text * 4)
        p._p.append(parse_xml(ANCHOR % {"z": i + 1, "rid": rid, "x": 0 if i % 2 == 0 else 4114800, "y": 0}))
        doc.add_paragraph(text * 2)
    doc.save(out)


def main():
    out, pages = sys.argv[1], int(sys.argv[2])
    if "--floating" in sys.argv[3:]:
        floating(out, pages)
        return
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
