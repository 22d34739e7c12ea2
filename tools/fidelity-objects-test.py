#!/usr/bin/python3
"""Test of the object check (tools/fidelity_objects.py) on files and prints made here: what each
reader counts as printed and what it leaves out, how a PDF's drawing records are read (images,
drawings, rules, frames, patterns, forms), and how the two are compared (scopes, overlaps, words,
check box marks).

  /usr/bin/python3 tools/fidelity-objects-test.py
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
    import openpyxl  # noqa: F401  (the workbooks' active sheet is read through it)
except ImportError as e:
    print("SKIP (part): %s (python3-lxml, python3-openpyxl): the object readers cannot run" % e)
    sys.exit(0)
import fidelity_objects as fo  # noqa: E402
from lxml import etree  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="%s" '
      'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
      'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
      'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
      'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
      'xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas" '
      'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
      'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
      'xmlns:x="urn:schemas-microsoft-com:office:excel"' % RT)


def package(path, parts, rels):
    """parts: name -> XML; rels: part name -> [(id, type, target)] (the first names the main
    part for the package's own relationships)."""
    with zipfile.ZipFile(path, "w") as z:
        for name, xml in parts.items():
            z.writestr(name, xml)
        for owner, lst in rels.items():
            d, base = os.path.split(owner)
            z.writestr("%s/_rels/%s.rels" % (d, base) if d or base else "_rels/.rels",
                       '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s'
                       '</Relationships>' % "".join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (i, RT, t, tg)
                                                    for i, t, tg in lst))


def pic(rid, hidden=False):
    return ('<pic:pic><pic:nvPicPr><pic:cNvPr id="1" name="p"%s/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>'
            '<a:blip r:embed="%s"/></pic:blipFill><pic:spPr/></pic:pic>') % (' hidden="1"' if hidden else "", rid)


def inline(graphic, uri="http://schemas.openxmlformats.org/drawingml/2006/picture", hidden=False):
    return ('<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="d"%s/>'
            '<a:graphic><a:graphicData uri="%s">%s</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>'
            % (' hidden="1"' if hidden else "", uri, graphic))


def chart_part(title, categories):
    return ('<c:chartSpace %s><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>%s</a:t></a:r></a:p></c:rich></c:tx>'
            '</c:title><c:plotArea><c:barChart><c:ser><c:cat><c:strRef><c:strCache>%s</c:strCache></c:strRef></c:cat>'
            '</c:ser></c:barChart><c:catAx><c:delete val="0"/></c:catAx><c:valAx><c:delete val="1"/></c:valAx>'
            '</c:plotArea></c:chart></c:chartSpace>'
            % (NS, title, "".join('<c:pt idx="%d"><c:v>%s</c:v></c:pt>' % kv for kv in enumerate(categories))))


def kinds(objs):
    return sorted((o.kind, o.shows) for o in objs)


WPS = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
WPC = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"
CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"

work = tempfile.mkdtemp(prefix="qv-objects-test-")
try:
    # ---- a Word document: what prints is counted, what does not print is left out
    box_shape = ('<wps:wsp><wps:spPr><a:xfrm><a:ext cx="914400" cy="457200"/></a:xfrm><a:prstGeom prst="rect"/>'
                 '<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></wps:spPr><wps:txbx><w:txbxContent><w:p>%s'
                 '<w:r><w:t>boxed words</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>'
                 % inline(pic("rImg")))
    clear_shape = ('<wps:wsp><wps:spPr><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr><wps:txbx><w:txbxContent>'
                   '<w:p><w:r><w:t>clear</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>')
    canvas = ('<wpc:wpc><wpc:bg/><wps:wsp><wps:spPr><a:prstGeom prst="ellipse"/></wps:spPr><wps:style>'
              '<a:lnRef idx="2"/><a:fillRef idx="1"/></wps:style><wps:bodyPr/></wps:wsp>%s</wpc:wpc>' % pic("rImg"))
    vml_box = ('<w:r><w:pict><v:shape style="width:100pt;height:50pt" type="#_x0000_t202"><v:textbox>'
               '<w:txbxContent><w:p>%s</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>'
               % '<w:r><w:pict><v:shape style="width:20pt;height:20pt"><v:imagedata r:id="rImg"/></v:shape></w:pict></w:r>')
    checkbox = ('<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:checkBox><w:default w:val="1"/></w:checkBox>'
                '</w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMCHECKBOX </w:instrText></w:r>'
                '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
    body = "".join([
        "<w:p>%s</w:p>" % inline(pic("rImg")),
        "<w:p>%s</w:p>" % inline(pic("rEmf")),
        "<w:p>%s</w:p>" % inline(pic("rImg"), hidden=True),
        "<w:p>%s</w:p>" % inline(box_shape, WPS),
        "<w:p>%s</w:p>" % inline(clear_shape, WPS),
        "<w:p>%s</w:p>" % inline(canvas, WPC),
        '<w:p>%s</w:p>' % inline('<c:chart r:id="rChart"/>', CHART),
        "<w:p>%s</w:p>" % vml_box,
        "<w:p>%s</w:p>" % checkbox,
        '<w:p><w:r><w:rPr><w:vanish/></w:rPr><w:pict><v:rect style="width:9pt;height:9pt"/></w:pict></w:r></w:p>',
        '<w:p><w:del><w:r>%s</w:r></w:del></w:p>' % inline(pic("rImg"))[5:-6],
        '<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps">%s</mc:Choice><mc:Fallback>'
        '<w:pict><v:rect style="width:9pt;height:9pt"/></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>'
        % inline(box_shape.replace("boxed words", "chosen"), WPS)[5:-6],
        '<w:tbl><w:tr><w:tc><w:p><w:r><w:pict><v:rect style="width:9pt;height:9pt" fillcolor="red"/></w:pict>'
        '</w:r></w:p></w:tc></w:tr></w:tbl>',
        '<w:p><w:r><w:pict><v:rect o:hr="t" style="width:0;height:1.5pt"/></w:pict></w:r></w:p>',
        '<w:sectPr><w:headerReference w:type="default" r:id="rH1"/><w:headerReference w:type="first" r:id="rH2"/>'
        '</w:sectPr>',
    ])
    docx = os.path.join(work, "a.docx")
    package(docx, {
        "word/document.xml": "<w:document %s><w:body>%s</w:body></w:document>" % (NS, body),
        "word/header1.xml": "<w:hdr %s><w:p>%s</w:p></w:hdr>" % (NS, inline(pic("rHImg"))),
        "word/header2.xml": "<w:hdr %s><w:p>%s</w:p></w:hdr>" % (NS, inline(pic("rHImg"))),
        "word/media/a.png": "png", "word/media/b.emf": "emf",
        "word/charts/chart1.xml": chart_part("Sales", ["North", "South"]),
    }, {"": [("rId1", "officeDocument", "word/document.xml")],
        "word/document.xml": [("rImg", "image", "media/a.png"), ("rEmf", "image", "media/b.emf"),
                              ("rChart", "chart", "charts/chart1.xml"), ("rH1", "header", "header1.xml"),
                              ("rH2", "header", "header2.xml")],
        "word/header1.xml": [("rHImg", "image", "media/a.png")],
        "word/header2.xml": [("rHImg", "image", "media/a.png")]})
    objs = fo.docx_objects(docx)
    want = sorted([("picture", "image"), ("picture", "drawing"), ("picture", "image"), ("shape", "drawing"),
                   ("picture", "image"), ("canvas", "drawing"), ("chart", "drawing"), ("shape", "drawing"),
                   ("picture", "image"), ("control", "mark"), ("shape", "drawing"), ("picture", "image"),
                   ("shape", "drawing"), ("picture", "image")])
    check(kinds(objs) == want, "docx objects %r, expected %r" % (kinds(objs), want))
    where = [o.where for o in objs]
    check(any("(text box)" in w for w in where) and any("(table cell)" in w for w in where)
          and any(w.startswith("header1.xml") for w in where) and not any(w.startswith("header2.xml") for w in where),
          "docx places %r" % where)
    chart = next(o for o in objs if o.kind == "chart")
    check(chart.words == ["sales", "north", "south"], "a chart's own words %r" % chart.words)

    # ---- a workbook: the active sheet's drawing, form controls and icons; what it does not print
    S = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="%s"' % RT

    def anchor(col, row, inner, attrs=""):
        return ('<xdr:twoCellAnchor><xdr:from><xdr:col>%d</xdr:col><xdr:row>%d</xdr:row></xdr:from><xdr:to>'
                '<xdr:col>%d</xdr:col><xdr:row>%d</xdr:row></xdr:to>%s</xdr:twoCellAnchor>'
                % (col, row, col + 1, row + 1, inner.replace("<xdr:sp>", "<xdr:sp%s>" % attrs)))
    sp = ('<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name="s"/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst="rect"/>'
          '<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></xdr:spPr></xdr:sp>')
    drawing = "<xdr:wsDr %s>%s</xdr:wsDr>" % (NS, "".join([
        anchor(0, 0, '<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="1" name="p"/></xdr:nvPicPr><xdr:blipFill><a:blip '
                     'r:embed="rImg"/></xdr:blipFill></xdr:pic>'),
        anchor(3, 0, sp), anchor(3, 5, sp, ' fPrintsWithSheet="0"'), anchor(3, 1, sp),
        anchor(6, 0, '<xdr:graphicFrame><a:graphic><a:graphicData><c:chart r:id="rChart"/></a:graphicData></a:graphic>'
                     '</xdr:graphicFrame>'),
        anchor(0, 9, sp)]))
    vml = ('<xml %s><v:shape o:spid="_x0000_s1025"><x:ClientData ObjectType="Checkbox"><x:Anchor>1, 0, 0, 0, 2, 0, 1, 0'
           '</x:Anchor></x:ClientData></v:shape><v:shape><x:ClientData ObjectType="Note"><x:Anchor>1, 0, 2, 0, 2, 0, 3, 0'
           '</x:Anchor></x:ClientData></v:shape><v:shape><x:ClientData ObjectType="Button"><x:PrintObject>False'
           '</x:PrintObject></x:ClientData></v:shape></xml>' % NS)
    sheet = ('<worksheet %s><sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1" t="s"><v>0</v>'
             '</c></row><row r="10" hidden="1"><c r="A10"><v>3</v></c></row></sheetData>'
             '<conditionalFormatting sqref="A1:C1 A10"><cfRule type="iconSet" priority="1"><iconSet><cfvo type="percent" '
             'val="0"/></iconSet></cfRule></conditionalFormatting><drawing r:id="rD"/><legacyDrawing r:id="rV"/>'
             '</worksheet>' % S)
    xlsx = os.path.join(work, "b.xlsx")
    package(xlsx, {
        "xl/workbook.xml": '<workbook %s><sheets><sheet name="One" sheetId="1" r:id="rS"/></sheets></workbook>' % S,
        "xl/worksheets/sheet1.xml": sheet, "xl/drawings/drawing1.xml": drawing, "xl/drawings/vml1.vml": vml,
        "xl/media/a.png": "png", "xl/charts/chart1.xml": chart_part("Costs", ["Q1"]),
    }, {"": [("rId1", "officeDocument", "xl/workbook.xml")],
        "xl/workbook.xml": [("rS", "worksheet", "worksheets/sheet1.xml")],
        "xl/worksheets/sheet1.xml": [("rD", "drawing", "../drawings/drawing1.xml"),
                                     ("rV", "vmlDrawing", "../drawings/vml1.vml")],
        "xl/drawings/drawing1.xml": [("rImg", "image", "../media/a.png"), ("rChart", "chart", "../charts/chart1.xml")]})
    objs = fo.xlsx_objects(xlsx)
    got = sorted((o.kind, o.where) for o in objs)
    want = sorted([("picture", "One!A1"), ("shape", "One!D1"), ("shape", "One!D2"), ("chart", "One!G1"),
                   ("control", "One!B1"), ("icon", "One!A1"), ("icon", "One!B1")])
    check(got == want, "xlsx objects %r, expected %r" % (got, want))
    # the two shapes of touching anchors are apart; cells share none
    check(fo._expected_drawings([o for o in objs if o.kind == "shape"]) == 2, "xlsx shapes apart")

    # ---- an .xls of LibreOffice's from a workbook made here: a chart and a picture on the
    # active sheet; a chart of no height and a picture that does not print are left out
    if os.access("/usr/bin/soffice", os.X_OK):
        import base64
        import io
        import re
        import subprocess
        import olefile
        from openpyxl.chart import BarChart, Reference
        from openpyxl.drawing.image import Image as SheetImage
        from PIL import Image as PilImage
        book = openpyxl.Workbook()
        book.create_sheet("First", 0)
        book.active = 1
        ws = book.worksheets[1]
        ws.title = "Data"
        for i in range(1, 5):
            ws.append([i, i * i])
        bars = BarChart()
        bars.add_data(Reference(ws, min_col=2, min_row=1, max_row=4))
        ws.add_chart(bars, "D2")
        png = io.BytesIO()
        PilImage.new("RGB", (20, 20), "red").save(png, "PNG")
        png.seek(0)
        ws.add_image(SheetImage(png), "A8")
        book.save(os.path.join(work, "d.xlsx"))
        subprocess.run(["/usr/bin/soffice", "-env:UserInstallation=file://%s/lo" % work, "--headless", "--convert-to",
                        "xls", "--outdir", work, os.path.join(work, "d.xlsx")], capture_output=True, timeout=180)
        xls = os.path.join(work, "d.xls")
        got = sorted((o.kind, o.where, o.shows) for o in fo.xls_objects(xls)) if os.path.isfile(xls) else None
        want = [("chart", "Data!D2", "drawing"), ("picture", "Data!A8", "image")]
        check(got == want, "xls objects %r, expected %r" % (got, want))
        if got == want:
            ole = olefile.OleFileIO(xls, write_mode=True)
            data = bytearray(ole.openstream("Workbook").read())
            # the first anchor (the chart's) ends where it starts; the picture's object record
            # loses its print flag
            at = data.find(bytes.fromhex("000010f012000000")) + 8
            data[at + 10:at + 18] = data[at + 2:at + 10]
            for m in re.finditer(re.escape(bytes.fromhex("5d00")), bytes(data)):
                body = m.start() + 4
                if data[body:body + 2] == b"\x15\x00" and data[body + 4] == 8:
                    data[body + 8] &= ~0x10 & 0xFF
            ole.write_stream("Workbook", bytes(data))
            ole.close()
            got = fo.xls_objects(xls)
            check(got == [], "xls objects of no size or not printed %r" % [(o.kind, o.where) for o in got])

        # a .ppt of LibreOffice's from a flat presentation made here: two shapes an arrow runs
        # between and a picture on the first slide, a box with words on the second, a shape of
        # their master on both
        png = io.BytesIO()
        PilImage.new("RGB", (8, 8), "blue").save(png, "PNG")
        odf = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
               'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
               'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"')
        with open(os.path.join(work, "e.fodp"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.'
                    'presentation"><office:styles><draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" '
                    'svg:d="M10 0l-10 30h20z"/></office:styles><office:automatic-styles><style:style style:name="ar" '
                    'style:family="graphic"><style:graphic-properties draw:marker-end="Arrow" '
                    'draw:marker-end-width="0.4cm"/></style:style></office:automatic-styles><office:master-styles>'
                    '<style:master-page style:name="M"><draw:rect svg:x="20cm" svg:y="15cm" svg:width="2cm" '
                    'svg:height="1cm"/></style:master-page></office:master-styles><office:body>'
                    '<office:presentation><draw:page draw:name="one" draw:master-page-name="M">'
                    '<draw:rect svg:x="2cm" svg:y="2cm" svg:width="4cm" svg:height="2cm"/>'
                    '<draw:ellipse svg:x="10cm" svg:y="2cm" svg:width="3cm" svg:height="3cm"/>'
                    '<draw:line draw:style-name="ar" svg:x1="6cm" svg:y1="3cm" svg:x2="10cm" svg:y2="3.5cm"/>'
                    '<draw:frame svg:x="2cm" svg:y="8cm" svg:width="2cm" svg:height="2cm"><draw:image>'
                    '<office:binary-data>%s</office:binary-data></draw:image></draw:frame></draw:page>'
                    '<draw:page draw:name="two" draw:master-page-name="M"><draw:rect svg:x="2cm" svg:y="2cm" svg:width="4cm" svg:height="2cm">'
                    '<text:p>boxed words</text:p></draw:rect></draw:page></office:presentation></office:body>'
                    '</office:document>' % (odf, base64.b64encode(png.getvalue()).decode()))
        subprocess.run(["/usr/bin/soffice", "-env:UserInstallation=file://%s/lo" % work, "--headless", "--convert-to",
                        "ppt", "--outdir", work, os.path.join(work, "e.fodp")], capture_output=True, timeout=180)
        ppt = os.path.join(work, "e.ppt")
        objs, frame = fo.ppt_objects(ppt) if os.path.isfile(ppt) else ([], None)
        got = [(o.kind, o.where, o.shows, o.words) for o in objs]
        want = [("shape", "slide 1", "drawing", []), ("shape", "slide 1", "drawing", []),
                ("line", "slide 1", "drawing", []), ("picture", "slide 1", "image", []),
                ("shape", "slide 1 (master)", "drawing", []), ("shape", "slide 2", "drawing", ["boxed", "words"]),
                ("shape", "slide 2 (master)", "drawing", [])]
        check(got == want, "ppt objects %r, expected %r" % (got, want))
        if got == want:
            # our print draws the two shapes and the arrow as one cluster of paints
            sx = 720 / frame[0]
            joined = [round(v * sx, 1) for v in (objs[0].box[:2] + objs[1].box[2:])]
            corner = [round(v * sx, 1) for v in objs[4].box]
            size = [720, 720 * frame[1] / frame[0]]
            print_pages = [{"images": 1, "drawings": 2, "boxes": [joined, corner], "size": size},
                           {"images": 0, "drawings": 2, "boxes": [objs[5].box, corner], "size": size}]
            missing = fo.compare(objs, print_pages, "boxed words", frame).missing
            check(missing == {}, "ppt objects joined by their arrow: missing %r" % missing)
            missing = fo.compare([o for o in objs if o.kind != "line"], print_pages, "boxed words", frame).missing
            check(missing == {"shape": 1}, "ppt objects without the arrow that joins them: missing %r" % missing)
    else:
        print("SKIP (part): /usr/bin/soffice is missing: no .xls or .ppt is made to read")

    # ---- a presentation: slides shown, their layout's own objects, the background shown
    P = ('xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
         'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="%s"' % RT)

    def xfrm(x, y, w, h):
        return '<a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>' % (x * 12700, y * 12700, w * 12700,
                                                                                  h * 12700)

    def shape(x, y, w, h, text="", ph=""):
        # a placeholder's fill is its layout's (none here)
        fill = "" if ph else '<a:solidFill><a:srgbClr val="0000FF"/></a:solidFill>'
        return ('<p:sp><p:nvSpPr><p:cNvPr id="2" name="s"/><p:cNvSpPr/><p:nvPr>%s</p:nvPr></p:nvSpPr><p:spPr>%s'
                '<a:prstGeom prst="rect"/>%s</p:spPr>%s</p:sp>'
                % (ph, xfrm(x, y, w, h), fill, ('<p:txBody><a:p><a:r><a:t>%s</a:t></a:r></a:p></p:txBody>' % text)
                   if text else ""))

    def slide(tree, attrs="", bg=""):
        return '<p:sld %s%s><p:cSld>%s<p:spTree>%s</p:spTree></p:cSld></p:sld>' % (P, attrs, bg, tree)
    def connector(arrow):
        # a connector between two shapes, with an arrowhead or without
        return ('<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="4" name="c"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>%s'
                '<a:prstGeom prst="straightConnector1"/><a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/>'
                '</a:solidFill>%s</a:ln></p:spPr></p:cxnSp>'
                % (xfrm(150, 125, 150, 0), '<a:tailEnd type="triangle"/>' if arrow else ""))
    picture = ('<p:pic><p:nvPicPr><p:cNvPr id="3" name="p"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>'
               '<a:blip r:embed="rImg"/></p:blipFill><p:spPr>%s</p:spPr></p:pic>' % xfrm(10, 10, 50, 50))
    pptx = os.path.join(work, "c.pptx")
    package(pptx, {
        "ppt/presentation.xml": '<p:presentation %s><p:sldIdLst><p:sldId id="256" r:id="r1"/><p:sldId id="257" '
                                'r:id="r2"/><p:sldId id="258" r:id="r3"/></p:sldIdLst></p:presentation>' % P,
        "ppt/slides/slide1.xml": slide(picture + shape(100, 100, 50, 50) + shape(120, 120, 50, 50) +
                                       shape(300, 300, 10, 10, ph='<p:ph type="body"/>') + connector(True) +
                                       connector(False)),
        "ppt/slides/slide2.xml": slide(shape(0, 0, 10, 10), ' show="0"'),
        "ppt/slides/slide3.xml": slide(shape(0, 0, 200, 0.5) + shape(400, 10, 50, 50, "hello"), ' showMasterSp="0"',
                                       '<p:bg><p:bgPr><a:blipFill><a:blip r:embed="rImg"/></a:blipFill></p:bgPr></p:bg>'),
        "ppt/slideLayouts/slideLayout1.xml": '<p:sldLayout %s><p:cSld><p:bg><p:bgPr><a:blipFill><a:blip r:embed="rImg"/>'
                                             '</a:blipFill></p:bgPr></p:bg><p:spTree>%s</p:spTree></p:cSld></p:sldLayout>'
                                             % (P, shape(600, 10, 20, 20)),
        "ppt/media/a.png": "png",
    }, {"": [("rId1", "officeDocument", "ppt/presentation.xml")],
        "ppt/presentation.xml": [("r1", "slide", "slides/slide1.xml"), ("r2", "slide", "slides/slide2.xml"),
                                 ("r3", "slide", "slides/slide3.xml")],
        "ppt/slides/slide1.xml": [("rImg", "image", "../media/a.png"), ("rL", "slideLayout", "../slideLayouts/slideLayout1.xml")],
        "ppt/slides/slide2.xml": [("rL", "slideLayout", "../slideLayouts/slideLayout1.xml")],
        "ppt/slides/slide3.xml": [("rImg", "image", "../media/a.png"), ("rL", "slideLayout", "../slideLayouts/slideLayout1.xml")],
        "ppt/slideLayouts/slideLayout1.xml": [("rImg", "image", "../media/a.png")]})
    objs = fo.pptx_objects(pptx)
    got = sorted((o.kind, o.where, o.scope) for o in objs)
    want = sorted([("picture", "slide 1", 1), ("shape", "slide 1", 1), ("shape", "slide 1", 1), ("line", "slide 1", 1),
                   ("shape", "slide 1 (layout)", 1), ("picture", "slide 1 (layout) background", 1),
                   ("picture", "slide 3 background", 2), ("shape", "slide 3", 2)])
    check(got == want, "pptx objects %r, expected %r" % (got, want))
    # the two overlapping shapes of slide 1 make one drawing, the layout's another
    check(fo._expected_drawings([o for o in objs if o.scope == 1 and o.shows == "drawing" and o.kind != "line"]) == 2,
          "overlapping shapes are one drawing")

    # ---- the print's drawing records
    def pdf(path, pages, xobjects=""):
        """A PDF of the pages' content streams (A4) and extra objects from number 20 on."""
        objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
                   2: "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (3 + 2 * i) for i in range(len(pages))),
                                                                  len(pages))}
        res = "<< /XObject << /Im 20 0 R /Fm 21 0 R >> /Pattern << /Pt 22 0 R >> >>"
        for i, content in enumerate(pages):
            objects[3 + 2 * i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources %s /Contents %d 0 R >>" % (
                res, 4 + 2 * i)
            objects[4 + 2 * i] = "<< /Length %d >>\nstream\n%s\nendstream" % (len(content) + 1, content)
        image = zlib.compress(b"\xff\x00\x00" * 4)
        objects[20] = ("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                       "/Filter /FlateDecode /Length %d >>\nstream\n" % len(image), image)
        form = "0 0 1 rg 0 0 30 30 re f"
        objects[21] = "<< /Type /XObject /Subtype /Form /BBox [0 0 30 30] /Length %d >>\nstream\n%s\nendstream" % (
            len(form), form)
        cell = "q 8 0 0 8 0 0 cm /Im Do Q"
        objects[22] = ("<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
                       "/Resources << /XObject << /Im 20 0 R >> >> /Length %d >>\nstream\n%s\nendstream" % (len(cell), cell))
        out, offsets = b"%PDF-1.4\n", {}
        for n in sorted(objects):
            offsets[n] = len(out)
            body = objects[n]
            if isinstance(body, tuple):
                out += ("%d 0 obj\n%s" % (n, body[0])).encode() + body[1] + b"\nendstream\nendobj\n"
            else:
                out += ("%d 0 obj\n%s\nendobj\n" % (n, body)).encode()
        xref = len(out)
        size = max(objects) + 1
        out += ("xref\n0 %d\n0000000000 65535 f \n" % size).encode()
        for n in range(1, size):
            out += ("%010d 00000 n \n" % offsets[n]).encode() if n in offsets else b"0000000000 65535 f \n"
        out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)).encode()
        with open(path, "wb") as f:
            f.write(out)

    if all(os.access(t, os.X_OK) for t in (fo.QPDF, fo.PDFIMAGES)):
        pages = [
            # two filled boxes apart, one box touching the first, a rule, the page's background,
            # a picture with its frame
            "0 0 595 842 re f 10 10 50 50 re f 60.5 10 20 20 re f 200 200 50 50 re f 10 400 300 1 re f "
            "q 100 0 0 100 300 300 cm /Im Do Q 1 w 300 300 100 100 re S",
            # a form's drawing, a stroked outline (its width widens it), a tiled picture fill
            "q 1 0 0 1 100 100 cm /Fm Do Q 2 w 300 300 m 400 300 l 400 400 l h S "
            "/Pattern cs /Pt scn 10 600 80 80 re f",
            "BT /F1 12 Tf (text only) Tj ET",
        ]
        path = os.path.join(work, "print.pdf")
        pdf(path, pages)
        records = fo.print_records(path)
        got = [{k: p[k] for k in ("drawings", "images")} for p in records]
        want = [{"drawings": 2, "images": 1}, {"drawings": 2, "images": 1}, {"drawings": 0, "images": 0}]
        check(got == want, "print records %r, expected %r" % (got, want))
        # the boxes stand from the page's top left: the touching boxes at the foot, the picture above
        boxes = sorted(records[0]["boxes"])
        want = [[10.0, 782.0, 80.5, 832.0], [200.0, 592.0, 250.0, 642.0], [300.0, 442.0, 400.0, 542.0]]
        check(boxes == want and records[0]["size"] == [595.0, 842.0],
              "print boxes %r of a page %r, expected %r" % (boxes, records[0]["size"], want))
        # words and rules are ink, though no drawing: where the text starts
        check(records[2]["ink"] == [[0.0, 842.0, 0.0, 842.0]], "ink of a page of words %r" % records[2]["ink"])
    else:
        print("SKIP (part): %s or %s missing: the print's records are not read" % (fo.QPDF, fo.PDFIMAGES))

    # ---- the comparison: a table of file objects and print records -> missing kinds
    def obj(kind, shows="drawing", scope=None, words=None, key=None, box=None, where="w"):
        return fo.Obj(kind, where, shows, scope, key, box, words)

    def on_slide(kind, box, words=None, where="w"):
        return obj(kind, scope=1, words=words, key="slide", box=box, where=where)

    def page(boxes):
        return [{"images": 0, "drawings": len(boxes), "boxes": boxes, "size": [720, 540]}]
    # a flow of boxes told by their words with arrows between them: one cluster of paints
    flow = [on_slide("shape", [0, 0, 100, 50], ["first"]), on_slide("shape", [100, 20, 130, 30]),
            on_slide("shape", [130, 0, 230, 50], ["second"]), on_slide("shape", [230, 20, 260, 30]),
            on_slide("shape", [260, 0, 360, 50], ["third"])]
    # a title told by its words over a group, a diagram apart that the print lacks
    title = [on_slide("shape", [0, 0, 720, 84], ["heading"]), on_slide("diagram", [0, 174, 720, 500], where="diagram"),
             on_slide("group", [0, 84, 720, 163], where="group")]
    cases = [
        ("all drawn", [obj("picture", "image"), obj("chart")], [{"images": 1, "drawings": 1}], "", {}),
        ("a raster picture without an image", [obj("picture", "image"), obj("shape")],
         [{"images": 0, "drawings": 1}], "", {"picture": 1}),
        ("a spare image stands for a vector picture", [obj("picture", "drawing")], [{"images": 1, "drawings": 0}], "", {}),
        ("a chart whose words are not printed", [obj("chart", words=["north", "south"])],
         [{"images": 0, "drawings": 5}], "other words", {"chart": 1}),
        ("a chart found by its words", [obj("chart", words=["north", "south"])],
         [{"images": 0, "drawings": 0}], "north south", {}),
        ("check boxes print as marks", [obj("control", "mark"), obj("control", "mark")],
         [{"images": 0, "drawings": 0}], "\u2610 yes \u2612", {}),
        ("a check box without its mark", [obj("control", "mark"), obj("control", "mark")],
         [{"images": 0, "drawings": 0}], "\u2610", {"control": 1}),
        ("a slide's objects on its own page", [obj("shape", scope=1), obj("shape", scope=2)],
         [{"images": 0, "drawings": 2}, {"images": 0, "drawings": 0}], "", {"shape": 1}),
        ("overlapping objects are one drawing", [obj("shape", key="slide", box=[0, 0, 10, 10]),
                                                 obj("shape", key="slide", box=[5, 5, 15, 15])],
         [{"images": 0, "drawings": 1}], "", {}),
        ("not printed", [obj("icon")], None, "", {"icon": 1}),
        ("arrows joined by the boxes they run into", flow, page([[0, 0, 360, 50]]), "first second third", {}),
        ("an arrow beside nothing it touches", flow[:2] + [on_slide("shape", [400, 400, 420, 420])],
         page([[0, 0, 130, 50]]), "first", {"shape": 1}),
        ("the object where the page draws nothing is the one missing", title, page([[0, 0, 720, 112]]),
         "heading", {"diagram": 1}),
        ("a vector picture drawn as words and rules where it stands",
         [on_slide("picture", [100, 100, 200, 200])], [dict(page([])[0], ink=[[150, 150, 160, 152]])], "", {}),
        ("a vector picture with no ink where it stands",
         [on_slide("picture", [100, 100, 200, 200])], [dict(page([])[0], ink=[[300, 300, 310, 302]])], "",
         {"picture": 1}),
        ("a word split over runs, broken at a line's hyphen in the print",
         [obj("shape", words=fo._text_words(etree.fromstring(
             '<a:p xmlns:a="%s"><a:r><a:t>Conf</a:t></a:r><a:r><a:t>i-rmation</a:t></a:r></a:p>' % fo.A)))],
         [{"images": 0, "drawings": 1}], "Confirmation", {}, "Confi-\nrmation"),
    ]
    for name, objs, records, text, want, *raw in cases:
        outcome = fo.compare(objs, records, text, [720, 540], raw[0] if raw else "")
        got = outcome.missing
        check(got == want, "%s: missing %r, expected %r" % (name, got, want))
        if name.startswith("the object where"):
            check([w[1] for w in outcome.where] == ["diagram"], "%s: blamed %r" % (name, outcome.where))
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    for f in failures:
        print("FAIL: " + f)
    sys.exit(1)
print("The object readers, the print's records and the comparison passed their cases.")
