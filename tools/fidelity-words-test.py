#!/usr/bin/python3
"""Test of the word check's readers and comparison (tools/fidelity_words.py) on small files made
here: what each reader takes as printed and what it leaves out, and how our print's text is
matched (words broken over lines, note marks, numbers in their printed forms, dates).

  /usr/bin/python3 tools/fidelity-words-test.py
"""

import os
import shutil
import struct
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import lxml  # noqa: F401
    import openpyxl
except ImportError as e:
    print("SKIP (part): %s (python3-lxml, python3-openpyxl): the word readers cannot run" % e)
    sys.exit(0)
import fidelity_words as fw  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def words_of(items):
    return [w for w, _, _ in fw._file_tokens([(p[0], p[1]) for p in items if len(p) == 2])]


W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
     'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"')
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def package(path, parts, rels):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="%s"/></Relationships>' % (RT, rels[0]))
        main_dir, main_name = os.path.split(rels[0])
        z.writestr("%s/_rels/%s.rels" % (main_dir, main_name),
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>'
                   % "".join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (i, RT, t, target)
                             for i, t, target in rels[1]))
        for name, xml in parts.items():
            z.writestr(name, xml)


def r(text, rpr=""):
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (("<w:rPr>%s</w:rPr>" % rpr) if rpr else "", text)


def field(instr, result):
    return ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>%s</w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="separate"/></w:r>%s<w:r><w:fldChar w:fldCharType="end"/></w:r>'
            % (instr, result))


work = tempfile.mkdtemp(prefix="qv-words-test-")
try:
    # A Word document: what prints is kept, what does not print is left out.
    body = "".join([
        "<w:p>%s%s</w:p>" % (r("shown"), r("hidden", "<w:vanish/>")),
        "<w:p>%s</w:p>" % r("styled", '<w:rStyle w:val="Secret"/>'),
        '<w:p><w:del><w:r><w:delText>deleted</w:delText></w:r></w:del><w:ins>%s</w:ins></w:p>' % r("inserted"),
        "<w:p>%s%s</w:p>" % (field(" PAGE ", r("77")), field(' DOCPROPERTY "Dept" ', r("stored"))),
        "<w:p>%s</w:p>" % field(' IF 1 = 1 "%s" ', r("result")) % "instruction",
        '<w:p>%s<w:r><w:footnoteReference w:id="2"/></w:r>%s</w:p>' % (r("marked"), r(" after")),
        '<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:txbxContent><w:p>%s</w:p></w:txbxContent>'
        '</mc:Choice><mc:Fallback><w:txbxContent><w:p>%s</w:p></w:txbxContent></mc:Fallback></mc:AlternateContent>'
        '</w:r></w:p>' % (r("boxed"), r("boxed")),
        '<w:tbl><w:tr><w:tc><w:p>%s</w:p></w:tc></w:tr></w:tbl>' % r("celled"),
        '<w:p><w:moveFrom>%s</w:moveFrom></w:p>' % r("movedaway"),
        '<w:sectPr><w:headerReference w:type="default" r:id="rH1"/><w:headerReference w:type="first" r:id="rH2"/></w:sectPr>',
    ])
    docx = os.path.join(work, "a.docx")
    package(docx, {
        "word/document.xml": "<w:document %s><w:body>%s</w:body></w:document>" % (W, body),
        "word/styles.xml": '<w:styles %s><w:style w:type="character" w:styleId="Secret"><w:rPr><w:vanish/></w:rPr>'
                           '</w:style></w:styles>' % W,
        "word/header1.xml": "<w:hdr %s><w:p>%s</w:p></w:hdr>" % (W, r("headed")),
        "word/header2.xml": "<w:hdr %s><w:p>%s</w:p></w:hdr>" % (W, r("firstonly")),
        "word/footnotes.xml": '<w:footnotes %s><w:footnote w:type="separator" w:id="0"><w:p>%s</w:p></w:footnote>'
                              '<w:footnote w:id="2"><w:p><w:r><w:footnoteRef/></w:r>%s</w:p></w:footnote>'
                              '<w:footnote w:id="3"><w:p>%s</w:p></w:footnote></w:footnotes>'
                              % (W, r("separator"), r(" noted"), r("unreferenced")),
    }, ("word/document.xml", [("rS", "styles", "styles.xml"), ("rH1", "header", "header1.xml"),
                              ("rH2", "header", "header2.xml"), ("rN", "footnotes", "footnotes.xml")]))
    got = words_of(fw.docx_items(docx))
    want = ["shown", "inserted", "stored", "result", "marked1", "after", "boxed", "celled", "headed", "1", "noted"]
    check(got == want, "docx words %r, expected %r" % (got, want))

    # Entries named by their Unicode Path fields: two entries whose fields swap their names are
    # read under the fields' names (as a zip reader does), a field whose checksum fails is not.
    def unicode_path(header_name, name):
        body = struct.pack("<BI", 1, zlib.crc32(header_name.encode())) + name.encode()
        return struct.pack("<HH", 0x7075, len(body)) + body
    swapped = os.path.join(work, "swapped.docx")
    package(swapped, {"word/styles.xml": "<w:styles %s/>" % W}, ("word/document.xml", []))
    with zipfile.ZipFile(swapped, "a") as z:
        for header_name, name, word in (("word/document.xml", "stray.xml", "stray"),
                                        ("stray.xml", "word/document.xml", "real"),
                                        ("other.xml", "word/styles.xml", "none")):
            info = zipfile.ZipInfo(header_name)
            info.extra = unicode_path(header_name if word != "none" else "wrong", name)
            z.writestr(info, "<w:document %s><w:body><w:p>%s</w:p></w:body></w:document>" % (W, r(word)))
    got = words_of(fw.docx_items(swapped))
    check(got == ["real"], "docx words under Unicode Path names %r" % got)

    # A workbook: the active sheet's print area, hidden rows left out, numbers and dates.
    import datetime
    wb = openpyxl.Workbook()
    first = wb.active
    first.title = "First"
    first["A1"] = "inactive"
    ws = wb.create_sheet("Second")
    ws["A1"], ws["B1"], ws["A2"], ws["A3"], ws["D1"] = "inside", 1234.5, "hiddenrow", datetime.date(2020, 1, 1), "outside"
    ws["B1"].number_format = "#,##0.00"
    ws["A3"].number_format = "mm-dd-yy"
    ws.row_dimensions[2].hidden = True
    ws.print_area = "A1:B3"
    wb.active = 1
    xlsx = os.path.join(work, "b.xlsx")
    wb.save(xlsx)
    items = fw.xlsx_items(xlsx)
    check([p[0] for p in items] == ["Second!A1", "Second!B1", "Second!A3"], "xlsx cells %r" % items)
    check(items[1][1:] == ("1,234.50", 1234.5), "xlsx number %r" % (items[1],))
    check(items[2][1] == "1/1/2020", "xlsx short date %r (a four-digit year)" % (items[2],))
    loss = fw.conserve(items, "inside 1,234.5 1/1/2020")
    check(loss.lost == 0 and loss.total == 3, "xlsx found: %r" % loss.missing)
    # the same date in the other date system is not the file's date
    loss = fw.conserve(items, "inside 1234.50 1/2/2024")
    check([w for w, _ in loss.missing] == ["A3=1/1/2020"], "a shifted date is found: %r" % loss.missing)

    # Values formatted as the workbooks' programs show them: a half rounded away from zero, a
    # fraction format's fraction, a serial number below 1 in a date format as 0 January 1900, a
    # text in a format whose text section is empty shown as nothing.
    formatted = [
        (fw.format_number(6.5, "#,##0"), "7"),
        (fw.format_number(2.345, "0.00"), "2.35"),
        (fw.format_number(-0.5124378109452736, "# ?/?"), "-1/2"),
        (fw.format_number(-0.5124378109452736, "#\\ ???/???"), "-103/201"),
        (fw.format_number(1.27, "# ??/??"), "1 17/63"),
        (fw.format_number(-0.5124378109452736, "#\\ ??/16"), "-8/16"),
        (fw.format_number(1.75, "?/?"), "7/4"),
        (fw._cell_item("S!A1", datetime.time(0, 0), "mm-dd-yy")[1], "1/0/1900"),
        (fw._cell_item("S!A1", datetime.time(13, 0), "h:mm")[1], "13:00"),
        ("1/0/00" in fw._cell_item("S!A1", datetime.time(0, 0), "m/d/yy")[3], True),
        (fw._cell_item("S!A1", 0.25, "[h]:mm")[1], "6:00\n"),
        (fw._cell_item("S!A1", 1.5, "[h]:mm:ss")[1], "36:00:00\n"),
        (fw._cell_item("S!A1", "hidden", ";;;"), None),
        (fw._cell_item("S!A1", "shown", "0;-0;0;@")[1], "shown\n"),
    ]
    for got, want in formatted:
        check(got == want, "formatted %r, expected %r" % (got, want))
    # a printed number equal to the value is left to the cell whose format shows it so: the one
    # showing it rounded takes its own rounded form
    v = -0.5124378109452736
    fractions = [("S!D1", fw.format_number(v, "# ?/?"), v), ("S!F1", fw.format_number(v, "#\\ ???/???"), v)]
    got = [w for w, _ in fw.conserve(fractions, "- 103/201 - 1/2").missing]
    check(got == [], "fractions of one value: missing %r" % got)
    # a date's form printed as it stands is taken before one whose words other cells print
    dates = [("S!A1", "1/1/00 15:00", None, ["1/1/2000 15:00"]), ("S!A2", "13:00", None, [])]
    got = [w for w, _ in fw.conserve(dates, "1/1/2000 15:00\n13:00").missing]
    check(got == [], "a date's printed form: missing %r" % got)

    # Where a one-line text may not show whole: it runs on over empty cells to the next filled
    # one (a merged range's cells are not empty), a right-aligned text in column A ends at the
    # sheet's edge, a wrapped text takes more lines than its row's height holds, a column wider
    # than the page is cut at the page's edge; the cell that stops a text may have its first word
    # read joined to it. Text of the fill alignment prints repeated.
    from openpyxl.styles import Alignment
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"], ws["C1"] = "a text that runs over two empty columns and on", "stopper"
    ws["A2"] = "a text that runs on over the empty cells to its right"
    ws["A3"], ws["B4"] = "short", "x"
    ws.merge_cells("B3:C4")
    ws["A5"] = "right-aligned text longer than its column"
    ws["A5"].alignment = Alignment(horizontal="right")
    ws["B6"] = "wrapped words in a row of one line"
    ws["B6"].alignment = Alignment(wrap_text=True)
    ws.row_dimensions[6].height = 15
    ws["B7"] = "wrapped words in a row without a stored height"
    ws["B7"].alignment = Alignment(wrap_text=True)
    ws["B12"] = "wrapped words in a row tall enough"
    ws["B12"].alignment = Alignment(wrap_text=True)
    ws.row_dimensions[12].height = 120
    ws["A8"] = "a long one" * 3
    ws["A9"] = "Fill"
    ws["A9"].alignment = Alignment(horizontal="fill")
    ws["A10"] = "w" * 95 + " end"
    ws["B10"] = "next"
    ws.column_dimensions["A"].width = 8.43
    ws.column_dimensions["D"].width = 100
    ws["D11"] = "z" * 95 + " tail"
    wb.save(xlsx)
    cells = {p[0].split(" (")[0]: p[0] for p in fw.xlsx_items(xlsx)}
    want = {"Sheet!A1": fw.CUT, "Sheet!C1": fw.AFTER_CUT, "Sheet!A2": "", "Sheet!A3": "", "Sheet!A5": fw.CUT,
            "Sheet!B6": fw.CUT, "Sheet!B7": fw.CUT, "Sheet!B12": "", "Sheet!A9": fw.FILL, "Sheet!A10": fw.CUT, "Sheet!D11": fw.CUT}
    for ref, mark in want.items():
        check(cells.get(ref) == ref + mark, "%s marked %r, expected %r" % (ref, cells.get(ref), ref + mark))
    got = [w for w, _ in fw.conserve([("S!A9" + fw.FILL, "Fill\n")], "FillFillFill").missing]
    check(got == [], "a filled cell's repeated word: missing %r" % got)

    # The comparison: words broken over lines, a note's mark apart from its word, repeated words,
    # numbers in printed forms.
    cases = [
        ("conservation of words", "conser-\nvation of words", []),
        ("x" * 30, "xxxxxxxxxx\nxxxxxxxxxx\nxxxxxxxxxx", []),
        ("marked1 text", "marked 1 text", []),
        ("Straße CAPS", "STRASSE caps", []),
        ("one two two two", "two one", ["two", "two"]),
        ("alpha beta gamma", "alpha gamma", ["beta"]),
    ]
    for text, pdf, missing in cases:
        got = [w for w, _ in fw.conserve([("body", text)], pdf).missing]
        check(got == missing, "%r against %r: missing %r, expected %r" % (text, pdf, got, missing))
    numbers = [("S!A1", "0.25", 0.25), ("S!A2", "-1234", -1234.0), ("S!A3", "3.14159", 3.14159)]
    got = [w for w, _ in fw.conserve(numbers, "25% (1,234) 3.14").missing]
    check(got == [], "numbers in printed forms: missing %r" % got)
    got = [w for w, _ in fw.conserve(numbers, "25% 1,234 3.2").missing]
    check(got == ["A2=-1234", "A3=3.14159"], "wrong numbers found: missing %r" % got)

    # A presentation: shown slides' text; a hidden slide, a hidden shape and a date field left out.
    P = ('xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
         'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="%s"' % RT)

    def slide(text, show="", hidden_shape=""):
        return ('<p:sld %s %s><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id="2" name="t"/></p:nvSpPr><p:txBody>'
                '<a:p><a:r><a:t>%s</a:t></a:r><a:fld type="datetime1"><a:t>1/1/1999</a:t></a:fld></a:p></p:txBody></p:sp>'
                '<p:sp><p:nvSpPr><p:cNvPr id="3" name="h" hidden="1"/></p:nvSpPr><p:txBody><a:p><a:r><a:t>%s</a:t>'
                '</a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>' % (P, show, text, hidden_shape))
    pptx = os.path.join(work, "c.pptx")
    package(pptx, {
        "ppt/presentation.xml": '<p:presentation %s><p:sldIdLst><p:sldId id="256" r:id="rA"/><p:sldId id="257" r:id="rB"/>'
                                '</p:sldIdLst></p:presentation>' % P,
        "ppt/slides/slide1.xml": slide("first", hidden_shape="hiddenshape"),
        "ppt/slides/slide2.xml": slide("hiddenslide", show='show="0"'),
    }, ("ppt/presentation.xml", [("rA", "slide", "slides/slide1.xml"), ("rB", "slide", "slides/slide2.xml")]))
    got = words_of(fw.pptx_items(pptx))
    check(got == ["first"], "pptx words %r" % got)

    # A PowerPoint binary: the slides the newest edit's persist directory places, in their list's
    # order, with their drawings' text; an older version of a slide, the master and a hidden
    # slide left out.
    def rec(rtype, body, inst=0, container=False):
        return struct.pack("<HHI", (inst << 4) | (0xF if container else 0), rtype, len(body)) + body

    def chars(text):
        return rec(0x0FA0, text.encode("utf-16-le"))

    def slide_rec(text, hidden=False):
        info = rec(0x03F9, struct.pack("<IIBBH", 0, 0, 0, 0, 4 if hidden else 0) + bytes(4))
        return rec(0x03EE, info + rec(0xF000, chars(text), container=True), container=True)
    stream = b""
    offsets = {}
    for pid, blob in ((1, slide_rec("oldversion")), (2, rec(0x03F8, chars("mastertext"), container=True)),
                      (1, slide_rec("drawn")), (3, slide_rec("secret", hidden=True))):
        offsets[pid] = len(stream)
        stream += blob
    slwt = rec(0x0FF0, rec(0x03F3, struct.pack("<I", 1) + bytes(16)) + chars("listed") +
               rec(0x03F3, struct.pack("<I", 3) + bytes(16)) + chars("hiddenlisted"), container=True)
    offsets[4] = len(stream)
    stream += rec(0x03E8, slwt, container=True)
    directory = rec(0x1772, b"".join(struct.pack("<II", (1 << 20) | pid, offsets[pid]) for pid in (1, 2, 3, 4)))
    dir_offset = len(stream)
    stream += directory
    edit_offset = len(stream)
    stream += rec(0x0FF5, struct.pack("<IHBBIIII", 0, 0, 0, 3, 0, dir_offset, 4, 5) + bytes(4))
    current = rec(0x0FF6, struct.pack("<IIIHHH", 20, 0xE391C05F, edit_offset, 0, 3, 0) + bytes(4))

    def compound(streams):
        """A compound file of big-sector streams (each padded to 4096 bytes and more)."""
        data, fat, entries = b"", [], []
        for name, blob in streams:
            blob = blob.ljust(max(4096, -(-len(blob) // 512) * 512), b"\0")
            start, count = len(data) // 512 + 2, len(blob) // 512
            fat += [start + k + 1 for k in range(count - 1)] + [0xFFFFFFFE]
            entries.append((name, start, len(blob)))
            data += blob
        fat = [0xFFFFFFFD, 0xFFFFFFFE] + fat
        fat += [0xFFFFFFFF] * (128 - len(fat))

        def entry(name, kind, left, right, child, start, size):
            n = (name + "\0").encode("utf-16-le")
            return n.ljust(64, b"\0") + struct.pack("<HBBIII", len(n), kind, 1, left, right, child) + \
                bytes(36) + struct.pack("<III", start, size, 0)
        nil = 0xFFFFFFFF
        d = entry("Root Entry", 5, nil, nil, 1, 0xFFFFFFFE, 0)
        d += entry(entries[0][0], 2, nil, 2, nil, entries[0][1], entries[0][2])
        d += entry(entries[1][0], 2, nil, nil, nil, entries[1][1], entries[1][2])
        d = d.ljust(512, b"\0")
        header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + \
            bytes(6) + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0) + \
            struct.pack("<I", 0) + struct.pack("<I", nil) * 108
        return header + struct.pack("<128I", *fat) + d + data
    ppt = os.path.join(work, "d.ppt")
    with open(ppt, "wb") as f:
        # the names sort as the directory's red-black tree wants them: shorter first
        f.write(compound([("Current User", current), ("PowerPoint Document", stream)]))
    try:
        import olefile  # noqa: F401
        got = words_of(fw.ppt_items(ppt))
        check(got == ["listed", "drawn"], "ppt words %r" % got)
    except ImportError:
        print("SKIP (part): python3-olefile is missing: no PowerPoint binary reader test")
finally:
    shutil.rmtree(work, ignore_errors=True)

for f in failures:
    print("FAIL: " + f, file=sys.stderr)
if not failures:
    print("The word readers and comparison passed their cases.")
sys.exit(1 if failures else 0)
