"""Writes the documents of tools/bench_series.py and the display benchmark: one family of content a
file, at a given size (bench_series_files.py OUT FAMILY SIZE).

Each .docx page is a heading, five paragraphs of three lines and the family's content, then a
page break (a section break in "sections"); A4, one-inch margins, Liberation Serif, so every
program fits a unit on one page. Each .xlsx has ten columns of numbers with a text every fourth
column and the family's content in proportion to its cells. Each .pptx slide has a title, three
points, a filled shape and a photograph.

Pictures are JPEG photographs (a gradient with noise), each one its own, so that no program can
decode one and reuse it for the others.
"""
import io
import zipfile
from xml.sax.saxutils import escape

W_NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
        'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
        'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
        'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
        'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
        'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
        'xmlns:w10="urn:schemas-microsoft-com:office:word" mc:Ignorable="wps"')
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships'
EMU_INCH = 914400

TEXT = ('Plain text of the paragraph, long enough to wrap two or three times across the page, '
        'with words that a reader would expect in a report of some length and a number %d. ')

DOCX_FAMILIES = ('plain', 'tables', 'notes', 'fields', 'sections', 'pictures', 'textboxes', 'styles')
XLSX_FAMILIES = ('cells', 'condformats', 'merged', 'charts')
PPTX_FAMILIES = ('slides',)


def photo(index, size=(320, 240)):
    """A JPEG photograph of its own for each index."""
    from PIL import Image
    w, h = size
    grad = Image.linear_gradient('L').resize((w, h))
    noise = Image.effect_noise((w, h), 24 + index % 40)
    third = grad.rotate(90 + index % 180).resize((w, h))
    im = Image.merge('RGB', (grad, noise, third))
    out = io.BytesIO()
    im.save(out, 'JPEG', quality=85)
    return out.getvalue()


def _zip(path, parts):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            z.writestr(name, data)


def _rels(items):
    body = ''.join('<Relationship Id="%s" Type="%s" Target="%s"/>' % item for item in items)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="%s">%s</Relationships>' % (PKG_REL, body))


def _types(defaults, overrides):
    body = ''.join('<Default Extension="%s" ContentType="%s"/>' % d for d in defaults)
    body += ''.join('<Override PartName="%s" ContentType="%s"/>' % o for o in overrides)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">%s</Types>' % body)


# ---- .docx ----

def _run(text, props=''):
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (
        '<w:rPr>%s</w:rPr>' % props if props else '', escape(text))


def _para(runs, style=None, extra_ppr=''):
    ppr = ('<w:pStyle w:val="%s"/>' % style if style else '') + extra_ppr
    return '<w:p>%s%s</w:p>' % ('<w:pPr>%s</w:pPr>' % ppr if ppr else '', runs)


def _inline_picture(rid, n, cx, cy):
    return ('<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">'
            '<wp:extent cx="%(cx)d" cy="%(cy)d"/><wp:docPr id="%(n)d" name="Picture %(n)d"/>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
            '<pic:pic><pic:nvPicPr><pic:cNvPr id="%(n)d" name="photo%(n)d.jpeg"/><pic:cNvPicPr/></pic:nvPicPr>'
            '<pic:blipFill><a:blip r:embed="%(rid)s"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%(cx)d" cy="%(cy)d"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r>') % {'rid': rid, 'n': n, 'cx': cx, 'cy': cy}


def _text_box(n, text):
    """A floating text box as Word writes it: the shape, and VML for readers without shapes."""
    cx, cy = int(2.2 * EMU_INCH), int(0.9 * EMU_INCH)
    inner = '<w:txbxContent>%s</w:txbxContent>' % _para(_run(text))
    return ('<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
            '<wp:anchor distT="45720" distB="45720" distL="114300" distR="114300" simplePos="0" '
            'relativeHeight="%(z)d" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column"><wp:posOffset>%(x)d</wp:posOffset>'
            '</wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
            '<wp:extent cx="%(cx)d" cy="%(cy)d"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
            '<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="%(z)d" name="Text Box %(z)d"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
            '<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%(cx)d" cy="%(cy)d"/>'
            '</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="EAF1FB"/>'
            '</a:solidFill><a:ln w="9525"><a:solidFill><a:srgbClr val="1F4E79"/></a:solidFill></a:ln></wps:spPr>'
            '<wps:txbx>%(inner)s</wps:txbx><wps:bodyPr rot="0" vert="horz" wrap="square" lIns="91440" tIns="45720" '
            'rIns="91440" bIns="45720" anchor="t"><a:noAutofit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic>'
            '</wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shapetype id="_x0000_t202" '
            'coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/>'
            '<v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype><v:shape id="Text Box %(z)d" '
            'o:spid="_x0000_s%(s)d" type="#_x0000_t202" style="position:absolute;margin-left:%(xpt)dpt;'
            'margin-top:0;width:158.4pt;height:64.8pt;z-index:%(z)d;mso-position-horizontal-relative:text;'
            'mso-position-vertical-relative:text" fillcolor="#eaf1fb" strokecolor="#1f4e79"><v:textbox>%(inner)s'
            '</v:textbox><w10:wrap type="square"/></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>') % {
                'z': n, 's': 1024 + n, 'x': int(3.8 * EMU_INCH), 'xpt': int(3.8 * 72), 'cx': cx, 'cy': cy,
                'inner': inner}


def _table(page):
    grid = ''.join('<w:gridCol w:w="3009"/>' for _ in range(3))
    rows = ''
    for r in range(5):
        cells = ''.join('<w:tc><w:tcPr><w:tcW w:w="3009" w:type="dxa"/></w:tcPr>%s</w:tc>' %
                        _para(_run('Row %d, column %d of table %d' % (r + 1, c + 1, page + 1)))
                        for c in range(3))
        rows += '<w:tr>%s</w:tr>' % cells
    return ('<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="9027" w:type="dxa"/>'
            '<w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
            '<w:left w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
            '<w:bottom w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
            '<w:right w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
            '<w:insideH w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
            '<w:insideV w:val="single" w:sz="4" w:space="0" w:color="000000"/></w:tblBorders>'
            '<w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>%s</w:tblGrid>%s</w:tbl>' % (grid, rows))


def _sect(extra=''):
    return ('<w:sectPr>%s<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" '
            'w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>' % extra)


STYLES_HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:styles %s><w:docDefaults><w:rPrDefault>'
               '<w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif" w:cs="Liberation Serif"/>'
               '<w:sz w:val="22"/><w:lang w:val="en-GB"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>'
               '<w:spacing w:after="120"/></w:pPr></w:pPrDefault></w:docDefaults>'
               '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
               '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
               '<w:next w:val="Normal"/><w:pPr><w:keepNext/><w:spacing w:before="240" w:after="120"/>'
               '<w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
               '<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">'
               '<w:name w:val="Default Paragraph Font"/></w:style>'
               '<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>'
               '<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:left w:w="108" w:type="dxa"/>'
               '<w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>'
               '<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/>'
               '<w:basedOn w:val="TableNormal"/></w:style>'
               '<w:style w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="footnote text"/>'
               '<w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="0"/></w:pPr><w:rPr><w:sz w:val="18"/></w:rPr>'
               '</w:style><w:style w:type="character" w:styleId="FootnoteReference">'
               '<w:name w:val="footnote reference"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>'
               '<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/><w:basedOn w:val="Normal"/>'
               '</w:style><w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/>'
               '<w:basedOn w:val="Normal"/></w:style>') % W_NS


def _family_styles(pages):
    out = ''
    for p in range(pages):
        out += ('<w:style w:type="paragraph" w:customStyle="1" w:styleId="Body%(n)d"><w:name w:val="Body %(n)d"/>'
                '<w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:after="%(after)d"/>'
                '<w:ind w:firstLine="%(ind)d"/></w:pPr><w:rPr><w:color w:val="%(col)06X"/><w:sz w:val="%(sz)d"/>'
                '</w:rPr></w:style><w:style w:type="character" w:customStyle="1" w:styleId="Mark%(n)d">'
                '<w:name w:val="Mark %(n)d"/><w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:b/>'
                '<w:color w:val="%(mark)06X"/></w:rPr></w:style>') % {
                    'n': p + 1, 'after': 100 + p % 5 * 20, 'ind': p % 4 * 180, 'col': (p * 2654435761) & 0x3F3F3F,
                    'sz': 21 + p % 3, 'mark': (p * 40503) & 0x7F007F}
    return out


def write_docx(path, family, pages):
    body = []
    media = []          # (name, bytes)
    rels = [('rIdStyles', REL + '/styles', 'styles.xml'), ('rIdSettings', REL + '/settings', 'settings.xml')]
    overrides = [('/word/document.xml', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'),
                 ('/word/styles.xml', 'application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml'),
                 ('/word/settings.xml', 'application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml')]
    extra_parts = []
    notes = []
    shape = 0

    def picture(cx, cy):
        nonlocal shape
        shape += 1
        name = 'media/photo%d.jpeg' % (len(media) + 1)
        rid = 'rIdPic%d' % (len(media) + 1)
        media.append((name, photo(len(media))))
        rels.append((rid, REL + '/image', name))
        return _inline_picture(rid, shape, cx, cy)

    headers = 0

    def header_part(text, kind='header'):
        nonlocal headers
        headers += 1
        name = '%s%d.xml' % (kind, headers)
        rid = 'rIdHdr%d' % headers
        tag = 'hdr' if kind == 'header' else 'ftr'
        extra_parts.append(('word/' + name, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                            '<w:%s %s>%s</w:%s>' % (tag, W_NS, text, tag)))
        rels.append((rid, REL + '/' + kind, name))
        overrides.append(('/word/' + name, 'application/vnd.openxmlformats-officedocument.wordprocessingml.%s+xml' % kind))
        return rid

    final_sect_extra = ''
    if family == 'fields':
        rid = header_part(_para(_run('Page ') + '<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>' +
                                _run(' of ') + '<w:fldSimple w:instr=" NUMPAGES "><w:r><w:t>1</w:t></w:r></w:fldSimple>',
                                'Footer'), 'footer')
        final_sect_extra = '<w:footerReference w:type="default" r:id="%s"/>' % rid
    for p in range(pages):
        style = 'Body%d' % (p + 1) if family == 'styles' else None
        body.append(_para(_run('Page %d' % (p + 1)), 'Heading1'))
        for k in range(5):
            runs = _run(TEXT % (p * 5 + k) * 2)
            if family == 'notes' and k < 3:
                notes.append('A note of one line on paragraph %d of page %d.' % (k + 1, p + 1))
                runs += ('<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="%d"/>'
                         '</w:r>' % (len(notes) + 1))
            if family == 'fields' and k < 2:
                runs += _run(' This is page ') + ('<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>'
                                                  if k == 0 else
                                                  '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText '
                                                  'xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar '
                                                  'w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r>'
                                                  '<w:fldChar w:fldCharType="end"/></w:r>') + _run(' of ') + \
                    '<w:fldSimple w:instr=" NUMPAGES "><w:r><w:t>1</w:t></w:r></w:fldSimple>' + _run('.')
            if family == 'styles':
                runs += '<w:r><w:rPr><w:rStyle w:val="Mark%d"/></w:rPr><w:t xml:space="preserve"> marked words</w:t></w:r>' % (p + 1)
            if family == 'textboxes' and k == 1:
                shape += 1
                runs = _text_box(shape, 'Text box %d: a short aside beside the paragraph.' % (p + 1)) + runs
            body.append(_para(runs, style))
        if family == 'tables':
            body.append(_table(p))
            if p % 5 == 4:
                body.append(_para(picture(int(1.5 * EMU_INCH), int(1.125 * EMU_INCH))))
        if family == 'pictures':
            body.append(_para(picture(int(2.5 * EMU_INCH), int(1.875 * EMU_INCH))))
        if p == pages - 1:
            continue
        if family == 'sections':
            hdr = ''
            if p % 10 == 0:
                hdr = '<w:headerReference w:type="default" r:id="%s"/>' % header_part(
                    _para(_run('Section %d and the nine after it' % (p + 1)), 'Header'))
            margin = 1440 + (p % 3) * 180
            body.append('<w:p><w:pPr><w:sectPr>%s<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" '
                        'w:right="%d" w:bottom="1440" w:left="%d" w:header="708" w:footer="708" w:gutter="0"/>'
                        '</w:sectPr></w:pPr></w:p>' % (hdr, margin, margin))
        else:
            body.append('<w:p><w:r><w:br w:type="page"/></w:r></w:p>')
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>%s%s</w:body>'
                '</w:document>' % (W_NS, ''.join(body), _sect(final_sect_extra)))
    styles = STYLES_HEAD + (_family_styles(pages) if family == 'styles' else '') + '</w:styles>'
    parts = [('word/document.xml', document), ('word/styles.xml', styles),
             ('word/settings.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:settings %s>'
              '<w:defaultTabStop w:val="708"/></w:settings>' % W_NS)]
    if notes:
        sep = ('<w:footnote w:type="separator" w:id="0"><w:p><w:pPr><w:spacing w:after="0"/></w:pPr><w:r>'
               '<w:separator/></w:r></w:p></w:footnote><w:footnote w:type="continuationSeparator" w:id="1"><w:p>'
               '<w:pPr><w:spacing w:after="0"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>')
        text = ''.join('<w:footnote w:id="%d"><w:p><w:pPr><w:pStyle w:val="FootnoteText"/></w:pPr><w:r><w:rPr>'
                       '<w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r>%s</w:p></w:footnote>' %
                       (i + 2, _run(' ' + n)) for i, n in enumerate(notes))
        parts.append(('word/footnotes.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                      '<w:footnotes %s>%s%s</w:footnotes>' % (W_NS, sep, text)))
        rels.append(('rIdNotes', REL + '/footnotes', 'footnotes.xml'))
        overrides.append(('/word/footnotes.xml',
                          'application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml'))
    parts += extra_parts
    parts += [('word/' + name, data) for name, data in media]
    parts.append(('word/_rels/document.xml.rels', _rels(rels)))
    parts.append(('_rels/.rels', _rels([('rId1', REL + '/officeDocument', 'word/document.xml')])))
    parts.insert(0, ('[Content_Types].xml', _types(
        [('rels', 'application/vnd.openxmlformats-package.relationships+xml'), ('xml', 'application/xml'),
         ('jpeg', 'image/jpeg')], overrides)))
    _zip(path, parts)
    return pages


# ---- .xlsx ----

COLUMNS = 10
STRINGS = ['text %s' % chr(97 + i) for i in range(26)]
SML = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'


def _col(c):
    s = ''
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def _chart_xml(n, first, last):
    cat = "Sheet1!$A$%d:$A$%d" % (first, last)
    series = ''
    for i, col in enumerate(('B', 'C')):
        series += ('<c:ser><c:idx val="%(i)d"/><c:order val="%(i)d"/><c:tx><c:v>Series %(col)s</c:v></c:tx>'
                   '<c:cat><c:numRef><c:f>%(cat)s</c:f></c:numRef></c:cat><c:val><c:numRef><c:f>Sheet1!$%(col)s$%(a)d:'
                   '$%(col)s$%(b)d</c:f></c:numRef></c:val></c:ser>') % {'i': i, 'col': col, 'cat': cat, 'a': first,
                                                                         'b': last}
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<c:chartSpace '
            'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
            'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><c:chart><c:title><c:tx>'
            '<c:rich><a:bodyPr/><a:p><a:r><a:t>Chart %d</a:t></a:r></a:p></c:rich></c:tx><c:overlay val="0"/>'
            '</c:title><c:autoTitleDeleted val="0"/><c:plotArea><c:barChart><c:barDir val="col"/>'
            '<c:grouping val="clustered"/>%s<c:axId val="1"/><c:axId val="2"/></c:barChart><c:catAx><c:axId val="1"/>'
            '<c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="b"/>'
            '<c:crossAx val="2"/></c:catAx><c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/>'
            '</c:scaling><c:delete val="0"/><c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea>'
            '<c:legend><c:legendPos val="r"/></c:legend><c:plotVisOnly val="1"/></c:chart></c:chartSpace>' %
            (n, series))


def write_xlsx(path, family, cells):
    # A sheet holds 65,536 rows: a million cells stand in twice the columns, so that every
    # program reads them all.
    columns = COLUMNS if cells // COLUMNS <= 65536 else 2 * COLUMNS
    rows = cells // columns
    out = io.StringIO()
    out.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="%s" '
              'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dimension ref="A1:%s%d"/>'
              '<sheetData>' % (SML, _col(columns - 1), rows))
    for r in range(1, rows + 1):
        out.write('<row r="%d">' % r)
        for c in range(columns):
            ref = _col(c) + str(r)
            if c == 0:
                out.write('<c r="%s"><v>%d</v></c>' % (ref, r))
            elif c % 4 == 3:
                out.write('<c r="%s" t="s"><v>%d</v></c>' % (ref, (r * columns + c) % 26))
            else:
                out.write('<c r="%s"><v>%s</v></c>' % (ref, repr((r * columns + c) % 1000 + 0.25)))
        out.write('</row>')
    out.write('</sheetData>')
    if family == 'merged':
        # Columns E and F of a row every fifty cells.
        step = max(1, 50 // columns)
        merges = ['E%d:F%d' % (r, r) for r in range(step, rows + 1, step)]
        out.write('<mergeCells count="%d">%s</mergeCells>' % (len(merges), ''.join(
            '<mergeCell ref="%s"/>' % m for m in merges)))
    if family == 'condformats':
        # Two rules a block of 100 rows (a thousand cells): a comparison over B:C and an expression
        # down E.
        prio = 0
        block = 1000 // columns
        for first in range(1, rows + 1, block):
            last = min(rows, first + block - 1)
            prio += 1
            out.write('<conditionalFormatting sqref="B%d:C%d"><cfRule type="cellIs" dxfId="0" priority="%d" '
                      'operator="greaterThan"><formula>500</formula></cfRule></conditionalFormatting>' %
                      (first, last, prio))
            prio += 1
            out.write('<conditionalFormatting sqref="E%d:E%d"><cfRule type="expression" dxfId="0" priority="%d">'
                      '<formula>E%d&lt;100</formula></cfRule></conditionalFormatting>' % (first, last, prio, first))
    charts = []
    if family == 'charts':
        # A chart of twenty rows a 10,000 cells, beside the data.
        for k, first in enumerate(range(1, rows + 1, 10000 // columns)):
            charts.append((k, first, min(rows, first + 19)))
        out.write('<drawing r:id="rIdDrawing"/>')
    out.write('</worksheet>')
    sheet = out.getvalue()
    shared = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="%s" count="%d" uniqueCount="%d">%s'
              '</sst>' % (SML, 26, 26, ''.join('<si><t>%s</t></si>' % s for s in STRINGS)))
    dxfs = ('<dxfs count="1"><dxf><font><b/><color rgb="FF9C0006"/></font><fill><patternFill><bgColor rgb="FFFFC7CE"/>'
            '</patternFill></fill></dxf></dxfs>')
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet xmlns="%s"><fonts count="1"><font>'
              '<sz val="11"/><name val="Liberation Sans"/></font></fonts><fills count="2"><fill><patternFill '
              'patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1">'
              '<border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf '
              'numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1"><xf numFmtId="0" '
              'fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" '
              'xfId="0" builtinId="0"/></cellStyles>%s</styleSheet>' % (SML, dxfs))
    workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet '
                'name="Sheet1" sheetId="1" r:id="rIdSheet1"/></sheets></workbook>' % SML)
    overrides = [('/xl/workbook.xml', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml'),
                 ('/xl/worksheets/sheet1.xml', 'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml'),
                 ('/xl/sharedStrings.xml', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml'),
                 ('/xl/styles.xml', 'application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml')]
    parts = [('xl/workbook.xml', workbook), ('xl/worksheets/sheet1.xml', sheet), ('xl/sharedStrings.xml', shared),
             ('xl/styles.xml', styles),
             ('xl/_rels/workbook.xml.rels', _rels([('rIdSheet1', REL + '/worksheet', 'worksheets/sheet1.xml'),
                                                   ('rIdStrings', REL + '/sharedStrings', 'sharedStrings.xml'),
                                                   ('rIdStyles', REL + '/styles', 'styles.xml')])),
             ('_rels/.rels', _rels([('rId1', REL + '/officeDocument', 'xl/workbook.xml')]))]
    if charts:
        anchors = ''
        chart_rels = []
        for k, first, last in charts:
            anchors += ('<xdr:twoCellAnchor><xdr:from><xdr:col>11</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row>'
                        '<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>18</xdr:col><xdr:colOff>0</xdr:colOff>'
                        '<xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro=""><xdr:nvGraphicFramePr>'
                        '<xdr:cNvPr id="%d" name="Chart %d"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>'
                        '<a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData '
                        'uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart '
                        'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rIdChart%d"/>'
                        '</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>') % (
                            first - 1, first + 14, k + 2, k + 1, k + 1)
            chart_rels.append(('rIdChart%d' % (k + 1), REL + '/chart', '../charts/chart%d.xml' % (k + 1)))
            parts.append(('xl/charts/chart%d.xml' % (k + 1), _chart_xml(k + 1, first, last)))
            overrides.append(('/xl/charts/chart%d.xml' % (k + 1),
                              'application/vnd.openxmlformats-officedocument.drawingml.chart+xml'))
        parts.append(('xl/drawings/drawing1.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                      '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
                      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
                      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">%s</xdr:wsDr>' %
                      anchors))
        parts.append(('xl/drawings/_rels/drawing1.xml.rels', _rels(chart_rels)))
        parts.append(('xl/worksheets/_rels/sheet1.xml.rels',
                      _rels([('rIdDrawing', REL + '/drawing', '../drawings/drawing1.xml')])))
        overrides.append(('/xl/drawings/drawing1.xml', 'application/vnd.openxmlformats-officedocument.drawing+xml'))
    parts.insert(0, ('[Content_Types].xml', _types(
        [('rels', 'application/vnd.openxmlformats-package.relationships+xml'), ('xml', 'application/xml')], overrides)))
    _zip(path, parts)
    return cells


# ---- .pptx ----

P_NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
        'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')


def _sp(n, name, x, y, cx, cy, paras, ph=None, fill=None):
    nv = '<p:nvPr><p:ph type="%s"/></p:nvPr>' % ph if ph else '<p:nvPr/>'
    sp = '<a:solidFill><a:srgbClr val="%s"/></a:solidFill>' % fill if fill else ''
    geom = '<a:prstGeom prst="%s"><a:avLst/></a:prstGeom>' % ('roundRect' if fill else 'rect')
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr/>%s</p:nvSpPr><p:spPr><a:xfrm><a:off x="%d" '
            'y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>%s%s</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>%s</p:txBody>'
            '</p:sp>' % (n, name, nv, x, y, cx, cy, geom, sp, paras))


def write_pptx(path, family, slides):
    layout_xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<p:sldLayout %s type="obj"><p:cSld '
                  'name="Title and Content"><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>'
                  '</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>'
                  '</p:sldLayout>' % P_NS)
    master_xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<p:sldMaster %s><p:cSld><p:bg><p:bgRef '
                  'idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/>'
                  '<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:clrMap bg1="lt1" tx1="dk1" '
                  'bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" '
                  'accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/><p:sldLayoutIdLst>'
                  '<p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst><p:txStyles><p:titleStyle><a:lvl1pPr>'
                  '<a:defRPr sz="4000"/></a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr sz="2400"/>'
                  '</a:lvl1pPr></p:bodyStyle><p:otherStyle/></p:txStyles></p:sldMaster>' % P_NS)
    colors = ''.join('<a:%s><a:srgbClr val="%s"/></a:%s>' % (n, v, n) for n, v in (
        ('dk1', '000000'), ('lt1', 'FFFFFF'), ('dk2', '1F497D'), ('lt2', 'EEECE1'), ('accent1', '4F81BD'),
        ('accent2', 'C0504D'), ('accent3', '9BBB59'), ('accent4', '8064A2'), ('accent5', '4BACC6'),
        ('accent6', 'F79646'), ('hlink', '0000FF'), ('folHlink', '800080')))
    theme_xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<a:theme '
                 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Bench"><a:themeElements>'
                 '<a:clrScheme name="Bench">%s</a:clrScheme><a:fontScheme name="Bench"><a:majorFont><a:latin '
                 'typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin '
                 'typeface="Liberation Sans"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>'
                 '<a:fmtScheme name="Bench"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
                 '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/>'
                 '</a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/>'
                 '</a:solidFill></a:ln><a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
                 '<a:ln w="38100"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>'
                 '<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>'
                 '</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>'
                 '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/>'
                 '</a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>'
                 '</a:themeElements></a:theme>' % colors)
    parts = [('ppt/slideLayouts/slideLayout1.xml', layout_xml),
             ('ppt/slideLayouts/_rels/slideLayout1.xml.rels',
              _rels([('rId1', REL + '/slideMaster', '../slideMasters/slideMaster1.xml')])),
             ('ppt/slideMasters/slideMaster1.xml', master_xml),
             ('ppt/slideMasters/_rels/slideMaster1.xml.rels',
              _rels([('rId1', REL + '/slideLayout', '../slideLayouts/slideLayout1.xml'),
                     ('rId2', REL + '/theme', '../theme/theme1.xml')])),
             ('ppt/theme/theme1.xml', theme_xml)]
    overrides = [('/ppt/presentation.xml', 'application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml'),
                 ('/ppt/slideLayouts/slideLayout1.xml', 'application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml'),
                 ('/ppt/slideMasters/slideMaster1.xml', 'application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml'),
                 ('/ppt/theme/theme1.xml', 'application/vnd.openxmlformats-officedocument.theme+xml')]
    pres_rels = [('rIdMaster', REL + '/slideMaster', 'slideMasters/slideMaster1.xml'),
                 ('rIdTheme', REL + '/theme', 'theme/theme1.xml')]
    ids = ''
    # Every slide shows the same photograph, as a deck of one template does.
    parts.append(('ppt/media/image1.jpeg', photo(0, (640, 480))))
    for i in range(1, slides + 1):
        points = ''.join('<a:p><a:r><a:rPr lang="en-GB"/><a:t>Point %d of slide %d about the quarter</a:t></a:r></a:p>' %
                         (k, i) for k in range(1, 4))
        tree = (_sp(2, 'Title', 457200, 274638, 8229600, 1143000,
                    '<a:p><a:r><a:rPr lang="en-GB" sz="4000"/><a:t>Slide %d heading</a:t></a:r></a:p>' % i, 'title') +
                _sp(3, 'Content', 457200, 1600200, 4800000, 4525963, points) +
                _sp(4, 'box', 5400000, 4800000, 3000000, 1200000,
                    '<a:p><a:r><a:rPr lang="en-GB"/><a:t>Box %d</a:t></a:r></a:p>' % i, fill='4F81BD') +
                '<p:pic><p:nvPicPr><p:cNvPr id="5" name="photo"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>'
                '<a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>'
                '<a:off x="5400000" y="1600200"/><a:ext cx="3000000" cy="2250000"/></a:xfrm><a:prstGeom prst="rect">'
                '<a:avLst/></a:prstGeom></p:spPr></p:pic>')
        parts.append(('ppt/slides/slide%d.xml' % i, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                      '<p:sld %s><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>'
                      '</p:nvGrpSpPr><p:grpSpPr/>%s</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>'
                      '</p:sld>' % (P_NS, tree)))
        parts.append(('ppt/slides/_rels/slide%d.xml.rels' % i,
                      _rels([('rId1', REL + '/slideLayout', '../slideLayouts/slideLayout1.xml'),
                             ('rId2', REL + '/image', '../media/image1.jpeg')])))
        overrides.append(('/ppt/slides/slide%d.xml' % i,
                          'application/vnd.openxmlformats-officedocument.presentationml.slide+xml'))
        pres_rels.append(('rIdSlide%d' % i, REL + '/slide', 'slides/slide%d.xml' % i))
        ids += '<p:sldId id="%d" r:id="rIdSlide%d"/>' % (255 + i, i)
    parts.append(('ppt/presentation.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<p:presentation %s>'
                  '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rIdMaster"/></p:sldMasterIdLst><p:sldIdLst>%s'
                  '</p:sldIdLst><p:sldSz cx="9144000" cy="6858000" type="screen4x3"/><p:notesSz cx="6858000" '
                  'cy="9144000"/></p:presentation>' % (P_NS, ids)))
    parts.append(('ppt/_rels/presentation.xml.rels', _rels(pres_rels)))
    parts.append(('_rels/.rels', _rels([('rId1', REL + '/officeDocument', 'ppt/presentation.xml')])))
    parts.insert(0, ('[Content_Types].xml', _types(
        [('rels', 'application/vnd.openxmlformats-package.relationships+xml'), ('xml', 'application/xml'),
         ('jpeg', 'image/jpeg')], overrides)))
    _zip(path, parts)
    return slides


def write_dependents_xlsx(path, n):
    """A1 and n formulas below B1 that depend on it (B(i) = A$1 * i), their values cached."""
    rows = ''.join('<row r="%d">%s<c r="B%d"><f>A$1*%d</f><v>%d</v></c></row>' % (
        i, '<c r="A1"><v>1</v></c>' if i == 1 else '', i, i, i) for i in range(1, n + 1))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="%s"><dimension ref="A1:B%d"/>'
             '<sheetData>%s</sheetData></worksheet>' % (SML, n, rows))
    workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet '
                'name="Sheet1" sheetId="1" r:id="rIdSheet1"/></sheets></workbook>' % SML)
    _zip(path, [('[Content_Types].xml', _types(
        [('rels', 'application/vnd.openxmlformats-package.relationships+xml'), ('xml', 'application/xml')],
        [('/xl/workbook.xml', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml'),
         ('/xl/worksheets/sheet1.xml', 'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml')])),
        ('xl/workbook.xml', workbook), ('xl/worksheets/sheet1.xml', sheet),
        ('xl/_rels/workbook.xml.rels', _rels([('rIdSheet1', REL + '/worksheet', 'worksheets/sheet1.xml')])),
        ('_rels/.rels', _rels([('rId1', REL + '/officeDocument', 'xl/workbook.xml')]))])
    return n


def write(path, family, size):
    if family == 'dependents':
        return write_dependents_xlsx(path, size)
    if family in DOCX_FAMILIES:
        return write_docx(path, family, size)
    if family in XLSX_FAMILIES:
        return write_xlsx(path, family, size)
    if family in PPTX_FAMILIES:
        return write_pptx(path, family, size)
    raise ValueError('no such family: ' + family)


if __name__ == '__main__':
    import sys
    if len(sys.argv) != 4:
        sys.exit('usage: bench_series_files.py OUT FAMILY SIZE')
    write(sys.argv[1], sys.argv[2], int(sys.argv[3]))
