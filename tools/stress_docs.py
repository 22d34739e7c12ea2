#!/usr/bin/python3
"""Stress documents for the word check (tools/fidelity.sh --words): content larger than a page and
shapes a layout may drop words from, each file one case, each line's words unique to it, so a
missing word names where it was lost.

  /usr/bin/python3 tools/stress_docs.py OUT_FOLDER

  stress-cell-tall.docx       a table cell of 150 lines (taller than a page)
  stress-vmerge-tall.docx     a cell merged down over two rows (w:vMerge) of 150 lines
  stress-footnote-long.docx   a footnote of 120 lines (longer than the room on its page)
  stress-fields.docx          fields with stored results: a contents field whose entries hold
                              page-reference fields, a table of figures without entries, a date
                              and a document property the print cannot compute, a merge field
  stress-frame-tall.docx      a text frame (w:framePr) and a text box taller than a page
  stress-long-words.docx      words longer than a line, in the body and in a narrow table cell
  stress-columns.xlsx         a sheet of 300 filled columns (past IV, the 256th)
  stress-rows.xlsx            a sheet of 70,000 rows whose print area is rows 65,530 to 65,545
  stress-rows-all.xlsx        the same 70,000 rows without a print area, only the first and the
                              last 20 filled (the rows between empty, so the print is short)
  stress-styled.rtf           styles, a table, a picture, a footnote, a hyperlink and text beyond
                              the code page (for the round trip of tools/fidelity.sh --round-trip)
  stress-page.html            headings, a table, a picture beside it, links of several kinds
  stress-plain.txt            lines longer than the page, tabs, text beyond ASCII
  stress-quoted.csv           quoted fields holding separators, quotes and line breaks; numbers,
                              dates and text beyond ASCII
"""

import os
import sys
import zipfile
from xml.sax.saxutils import escape

W_NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
        'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
        'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
        'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
        'xmlns:v="urn:schemas-microsoft-com:vml" mc:Ignorable="wps"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
SECT = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" '
        'w:bottom="1134" w:left="1134" w:header="567" w:footer="567" w:gutter="0"/></w:sectPr>')


def p(text, ppr=""):
    return '<w:p>%s<w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % (ppr, escape(text))


def lines(tag, n):
    """n paragraphs, each line's words unique: '<tag>L001 line one of <tag>'."""
    return "".join(p("%sL%03d %s line" % (tag, i, tag)) for i in range(1, n + 1))


def fld(instr, result):
    """A complex field with its stored result."""
    return ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> %s </w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="separate"/></w:r>%s<w:r><w:fldChar w:fldCharType="end"/></w:r>'
            % (escape(instr), result))


def run(text):
    return '<w:r><w:t xml:space="preserve">%s</w:t></w:r>' % escape(text)


def write_docx(path, body, footnotes=None):
    rels = ['<Relationship Id="rIdStyles" Type="%s/styles" Target="styles.xml"/>' % REL]
    types = ['<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>',
             '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>']
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        if footnotes is not None:
            rels.append('<Relationship Id="rIdNotes" Type="%s/footnotes" Target="footnotes.xml"/>' % REL)
            types.append('<Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>')
            z.writestr("word/footnotes.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                       '<w:footnotes %s><w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
                       '<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>'
                       '%s</w:footnotes>' % (W_NS, footnotes))
        z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>%s</Types>' % "".join(types))
        z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="word/document.xml"/></Relationships>' % REL)
        z.writestr("word/_rels/document.xml.rels", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>'
                   % "".join(rels))
        z.writestr("word/styles.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault>'
                   '</w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
                   '</w:style></w:styles>' % W_NS)
        z.writestr("word/document.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<w:document %s><w:body>%s%s</w:body></w:document>' % (W_NS, body, SECT))


def table(rows, widths):
    grid = "".join('<w:gridCol w:w="%d"/>' % w for w in widths)
    borders = "".join('<w:%s w:val="single" w:sz="4" w:space="0" w:color="000000"/>' % s
                      for s in ("top", "left", "bottom", "right", "insideH", "insideV"))
    return ('<w:tbl><w:tblPr><w:tblW w:w="%d" w:type="dxa"/><w:tblBorders>%s</w:tblBorders></w:tblPr>'
            '<w:tblGrid>%s</w:tblGrid>%s</w:tbl>' % (sum(widths), borders, grid, "".join(rows)))


def cell(content, width, tcpr=""):
    return '<w:tc><w:tcPr><w:tcW w:w="%d" w:type="dxa"/>%s</w:tcPr>%s</w:tc>' % (width, tcpr, content)


def docx_cases(out):
    write_docx(os.path.join(out, "stress-cell-tall.docx"),
               p("tallcell before the table") +
               table(["<w:tr>%s%s</w:tr>" % (cell(lines("tallcell", 150), 4800), cell(p("tallcell side"), 4800))],
                     [4800, 4800]) + p("tallcell after the table"))
    write_docx(os.path.join(out, "stress-vmerge-tall.docx"),
               p("vmerge before the table") +
               table(["<w:tr>%s%s</w:tr>" % (cell(lines("vmerge", 150), 4800, '<w:vMerge w:val="restart"/>'),
                                            cell(p("vmerge first row"), 4800)),
                      "<w:tr>%s%s</w:tr>" % (cell("<w:p/>", 4800, "<w:vMerge/>"), cell(p("vmerge second row"), 4800))],
                     [4800, 4800]) + p("vmerge after the table"))
    note = "".join(
        '<w:p>%s<w:r><w:t xml:space="preserve">noteL%03d footnote line</w:t></w:r></w:p>'
        % ('<w:r><w:footnoteRef/></w:r>' if i == 1 else "", i) for i in range(1, 121))
    write_docx(os.path.join(out, "stress-footnote-long.docx"),
               lines("bodytext", 30) +
               '<w:p><w:r><w:t>the reference</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r>'
               '<w:r><w:t xml:space="preserve"> stands here</w:t></w:r></w:p>' + lines("aftertext", 10),
               footnotes='<w:footnote w:id="1">%s</w:footnote>' % note)
    toc_entries = "".join(
        '<w:p>%s%s%s</w:p>' % (run("Chapter%d heading entry" % i), '<w:r><w:tab/></w:r>',
                               fld("PAGEREF _Toc%d \\h" % i, run(str(i + 1))))
        for i in range(1, 4))
    fields = (
        '<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TOC \\o "1-3" \\h </w:instrText></w:r>'
        '<w:r><w:fldChar w:fldCharType="separate"/></w:r>%s</w:p>' % run("Chapter0 heading entry") +
        toc_entries + '<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>' +
        '<w:p>%s</w:p>' % fld('TOC \\h \\z \\c "Figure"', run("No table of figures entries found.")) +
        '<w:p>%s%s</w:p>' % (run("Last update: "), fld('SAVEDATE \\@ "MMMM d, yyyy"', run("May 1, 2017"))) +
        '<w:p>%s%s</w:p>' % (run("Prepared by "), fld('DOCPROPERTY "Department"', run("Procurement Office"))) +
        '<w:p>%s%s</w:p>' % (run("Dear "), fld("MERGEFIELD FirstName", run("«FirstName»"))) +
        "".join(p("Chapter%d heading entry body" % i) for i in range(1, 4)))
    write_docx(os.path.join(out, "stress-fields.docx"), fields)
    frame = "".join(p("frameL%03d framed line" % i,
                      '<w:pPr><w:framePr w:w="6000" w:hSpace="180" w:wrap="around" w:vAnchor="text" '
                      'w:hAnchor="margin" w:y="1"/></w:pPr>') for i in range(1, 121))
    box = ('<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor distT="0" distB="0" distL="0" '
           'distR="0" simplePos="0" relativeHeight="1" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
           '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:posOffset>0</wp:posOffset></wp:positionH>'
           '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
           '<wp:extent cx="3600000" cy="12600000"/><wp:wrapNone/><wp:docPr id="1" name="Box"/>'
           '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
           '<wps:wsp><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="3600000" cy="12600000"/></a:xfrm>'
           '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>%s</w:txbxContent></wps:txbx>'
           '<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>'
           '<mc:Fallback><w:pict><v:rect style="width:283pt;height:992pt"><v:textbox><w:txbxContent>%s</w:txbxContent>'
           '</v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>') % (
        lines("boxed", 90), lines("boxed", 90))
    write_docx(os.path.join(out, "stress-frame-tall.docx"), frame + p("between the frame and the box") + box)
    long_word = "".join("Longword%02d" % i for i in range(40))          # 400 letters
    write_docx(os.path.join(out, "stress-long-words.docx"),
               p("start " + long_word + " end") +
               p("digits " + "0123456789" * 30 + " more") +
               table(["<w:tr>%s%s</w:tr>" % (cell(p("narrow " + "Cellword%02d" % 1 + "Q" * 80), 900),
                                            cell(p("wide neighbour cell"), 8000))], [900, 8000]))


def xlsx_cases(out):
    import openpyxl
    from openpyxl.utils import get_column_letter
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Wide"
    for c in range(1, 301):
        ws.cell(row=1, column=c, value="col%s" % get_column_letter(c))
        ws.cell(row=2, column=c, value=c * 1000 + 7)
    wb.save(os.path.join(out, "stress-columns.xlsx"))

    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Tall")
    for r in range(1, 70001):
        ws.append(["row%d" % r, r * 3])
    wb.save(os.path.join(out, "stress-rows.xlsx"))
    # a print area past row 65,536 (openpyxl's write-only sheets take no print area: set it after)
    wb = openpyxl.load_workbook(os.path.join(out, "stress-rows.xlsx"))
    wb["Tall"].print_area = "A65530:B65545"
    wb.save(os.path.join(out, "stress-rows.xlsx"))

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Ends"
    for r in list(range(1, 21)) + list(range(69981, 70001)):
        ws.cell(row=r, column=1, value="edge%d" % r)
    wb.save(os.path.join(out, "stress-rows-all.xlsx"))


def png(width, height, rgb):
    """A PNG of one colour."""
    import struct
    import zlib

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PNG = png(4, 4, (200, 30, 30))


def text_cases(out):
    rtf = (r"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}}"
           r"{\colortbl;\red0\green0\blue0;\red200\green0\blue0;}"
           r"{\stylesheet{\s0\f0\fs24 Normal;}{\s1\f1\fs32\b\sbasedon0\snext0 heading 1;}"
           r"{\s2\f0\fs20\i\sbasedon0\snext0 Quote Text;}}"
           r"\paperw11906\paperh16838\margl1134\margr1134\margt1134\margb1134"
           r"{\pard\s1\f1\fs32\b Rtfheading chapter one\par}"
           r"{\pard\s0 Rtfbody first paragraph with \b bold\b0  and \i italic\i0  words, "
           r"caf\'e9 na\u239?ve \u8364? euro sign.\par}"
           r"{\pard\s2\i Rtfquote quoted paragraph\par}"
           r"\trowd\cellx3000\cellx6000\pard\intbl Rtfcell one\cell Rtfcell two\cell\row"
           r"\trowd\cellx3000\cellx6000\pard\intbl Rtfcell three\cell Rtfcell four\cell\row"
           r"{\pard\s0 Rtfnote here{\super\chftn}{\footnote\pard\plain{\super\chftn} Rtffootnote text"
           r"\par} continues\par}"
           r'{\pard\s0 Rtflink {\field{\*\fldinst{HYPERLINK "http://example.com/page"}}'
           r"{\fldrslt{\ul Rtflinktext}}} after\par}"
           r"{\pard\s0 Rtfpicture {\pict\pngblip\picw2\pich2\picwgoal600\pichgoal600 " + PNG.hex() + r"}"
           r" after the picture\par}}")
    with open(os.path.join(out, "stress-styled.rtf"), "w", encoding="ascii") as f:
        f.write(rtf)
    with open(os.path.join(out, "stress-page-picture.png"), "wb") as f:
        f.write(PNG)
    html = ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Htmltitle page</title></head><body>'
            '<h1>Htmlheading first</h1><p>Htmlbody paragraph with <b>bold</b> and <i>italic</i>, '
            'café naïve € signs.</p>'
            '<table border="1"><tr><th>Htmlhead one</th><th>Htmlhead two</th></tr>'
            '<tr><td>Htmlcell one</td><td>Htmlcell two</td></tr></table>'
            '<p>Htmlpicture <img src="stress-page-picture.png" width="40" height="40" alt="dots"> after</p>'
            '<p><a href="http://example.com/a">Htmllink web</a> <a href="other.html">Htmllink relative</a> '
            '<a href="mailto:someone@example.com">Htmllink mail</a> <a href="#top">Htmllink anchor</a></p>'
            '<h2>Htmlheading second</h2><ul><li>Htmllist item one</li><li>Htmllist item two</li></ul>'
            '</body></html>\n')
    with open(os.path.join(out, "stress-page.html"), "w", encoding="utf-8") as f:
        f.write(html)
    lines = ["Plainline%03d %s" % (i, " ".join("word%d" % k for k in range(i % 7 + 1))) for i in range(1, 120)]
    lines[10] = "Plainlong " + " ".join("longline%03d" % k for k in range(60))
    lines[20] = "Plaintabs\tcolumn two\tcolumn three"
    lines[30] = "Plainunicode café naïve € Ελληνικά русский"
    with open(os.path.join(out, "stress-plain.txt"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    rows = [["Csvname", "Csvamount", "Csvdate", "Csvnote"],
            ["Csvfirst", "1234.5", "2024-03-14", 'says "hello", then goes'],
            ["Csvsecond", "-17", "2023-12-31", "two\nlines"],
            ["Csvthird", "0.25", "", "café € naïve"],
            ["Csvfourth", "1e3", "2020-02-29", "a;b;c"]]
    import csv
    with open(os.path.join(out, "stress-quoted.csv"), "w", encoding="utf-8", newline="") as f:
        csv.writer(f).writerows(rows)


def main():
    if len(sys.argv) != 2:
        print("usage: stress_docs.py OUT_FOLDER", file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    docx_cases(out)
    xlsx_cases(out)
    text_cases(out)
    print("\n".join(sorted(os.listdir(out))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
