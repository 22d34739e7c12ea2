// Small packages as an unlucky user's files are: a workbook (.xlsx) with a chart on its sheet, a
// presentation (.pptx) of a text slide, a chart slide and a diagram slide, a document (.docx)
// with a chart between two paragraphs, and a workbook with rows past a sheet's last row; one part
// cut in half, its XML broken, or its compressed bytes not inflating. Written by Debian's
// python3 with its own zip module, for the programs' first-run tests.
#pragma once

#include "libs/qvcore/tests/ProgramRun.h"

#include <filesystem>
#include <string>

namespace qvtest {

// How a part of the package is damaged: "none", "cut" (its second half gone), "xml" (an end tag
// that does not match its start) or "deflate" (its first compressed block of a reserved type).
// kind: "xlsx", "pptx", "docx" or "rows" (a workbook whose rows 65,537 to 100,000 hold numbers).
// The sound package's words: the sheet's "North South East" and "Kept words of the sheet", the
// slides' "Opening slide words", "Chart slide words", "Diagram slide words" and the diagram's
// "Diagram box words", the document's "Kept words of the document" and "Words after the chart";
// every chart's title is "Quarterly sales".
inline bool WriteDamagedPackage(const std::filesystem::path& path, const std::string& kind, const std::string& damage,
                                const std::string& part = {})
{
    // "cut" and "xml" change a part's text before zipping, so the zip itself stays sound; "xml"
    // needs a part with one of its three end tags, such as a chart or a drawing. "deflate" works
    // on the finished file: data starts after the 30-byte local header, the name and the extra
    // field, so "word/document.xml" with no extra field starts 47 bytes on. The byte 0x07 sets the
    // last-block bit and type 3, which deflate reserves. One byte replaces another, so the zip's
    // offsets still hold. For "rows", 65537 + 34464 is the excluded end, so the last row is
    // 100000.
    static const char* const script = R"py(
import sys, zipfile, zlib

CT = 'application/vnd.openxmlformats-officedocument.'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
NS_R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
NS_A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
NS_C = 'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"'

def rels(items):
    s = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    for i, (kind, target) in enumerate(items):
        s += '<Relationship Id="rId%d" Type="%s" Target="%s"/>' % (i + 1, REL + kind if '/' not in kind else kind, target)
    return s + '</Relationships>'

def types(overrides):
    s = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>')
    for name, kind in overrides:
        s += '<Override PartName="%s" ContentType="%s"/>' % (name, CT + kind)
    return s + '</Types>'

def chart(ref):
    def lit(kind, values):
        return ('<c:%s><c:ptCount val="%d"/>' % (kind, len(values)) +
                ''.join('<c:pt idx="%d"><c:v>%s</c:v></c:pt>' % (i, v) for i, v in enumerate(values)) + '</c:%s>' % kind)
    cat = lit('strLit', ['North', 'South', 'East'])
    val = lit('numLit', ['1', '2', '3'])
    if ref:
        cat = '<c:strRef><c:f>Sheet1!$A$1:$A$3</c:f>' + lit('strCache', ['North', 'South', 'East']) + '</c:strRef>'
        val = '<c:numRef><c:f>Sheet1!$B$1:$B$3</c:f>' + lit('numCache', ['1', '2', '3']) + '</c:numRef>'
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><c:chartSpace %s %s %s><c:chart>'
            '<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Quarterly sales</a:t></a:r></a:p></c:rich></c:tx>'
            '<c:overlay val="0"/></c:title><c:autoTitleDeleted val="0"/><c:plotArea><c:layout/>'
            '<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>'
            '<c:ser><c:idx val="0"/><c:order val="0"/><c:cat>%s</c:cat><c:val>%s</c:val></c:ser>'
            '<c:axId val="1"/><c:axId val="2"/></c:barChart>'
            '<c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
            '<c:axPos val="b"/><c:crossAx val="2"/></c:catAx>'
            '<c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
            '<c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea><c:plotVisOnly val="1"/></c:chart>'
            '</c:chartSpace>') % (NS_C, NS_A, NS_R, cat, val)

def cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)

def workbook(rows_past):
    parts = {}
    parts['[Content_Types].xml'] = types([
        ('/xl/workbook.xml', 'spreadsheetml.sheet.main+xml'), ('/xl/worksheets/sheet1.xml', 'spreadsheetml.worksheet+xml'),
        ('/xl/drawings/drawing1.xml', 'drawing+xml'), ('/xl/charts/chart1.xml', 'drawingml.chart+xml')])
    parts['_rels/.rels'] = rels([('officeDocument', 'xl/workbook.xml')])
    parts['xl/workbook.xml'] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook '
                                'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" %s>'
                                '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>') % NS_R
    parts['xl/_rels/workbook.xml.rels'] = rels([('worksheet', 'worksheets/sheet1.xml')])
    rows = ''.join('<row r="%d">%s<c r="B%d"><v>%d</v></c></row>' % (i + 1, cell('A%d' % (i + 1), w), i + 1, i + 1)
                   for i, w in enumerate(['North', 'South', 'East']))
    rows += '<row r="4">%s</row>' % cell('A4', 'Kept words of the sheet')
    rows += ''.join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (r, r, r) for r in range(65537, 65537 + rows_past))
    drawing = '' if rows_past else '<drawing r:id="rId1"/>'
    parts['xl/worksheets/sheet1.xml'] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet '
                                         'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" %s>'
                                         '<sheetData>%s</sheetData>%s</worksheet>') % (NS_R, rows, drawing)
    if not rows_past:
        parts['xl/worksheets/_rels/sheet1.xml.rels'] = rels([('drawing', '../drawings/drawing1.xml')])
        parts['xl/drawings/drawing1.xml'] = (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><xdr:wsDr '
            'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" %s %s>'
            '<xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>'
            '<xdr:to><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>15</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>'
            '<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="Chart 1"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>'
            '<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic>'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
            '<c:chart %s r:id="rId1"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>'
            '</xdr:wsDr>') % (NS_A, NS_R, NS_C)
        parts['xl/drawings/_rels/drawing1.xml.rels'] = rels([('chart', '../charts/chart1.xml')])
        parts['xl/charts/chart1.xml'] = chart(True)
    return parts

def text_shape(id, y, words):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Text %d"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
            '<p:spPr><a:xfrm><a:off x="457200" y="%d"/><a:ext cx="6000000" cy="600000"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>'
            '<a:p><a:r><a:rPr lang="en-US" sz="2400"/><a:t>%s</a:t></a:r></a:p></p:txBody></p:sp>') % (id, id, y, words)

def slide(shapes):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld %s %s '
            'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>'
            '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%s'
            '</p:spTree></p:cSld></p:sld>') % (NS_A, NS_R, shapes)

def frame(id, y, data):
    return ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="%d" name="Frame %d"/><p:cNvGraphicFramePr/><p:nvPr/>'
            '</p:nvGraphicFramePr><p:xfrm><a:off x="457200" y="%d"/><a:ext cx="6000000" cy="3000000"/></p:xfrm>'
            '<a:graphic>%s</a:graphic></p:graphicFrame>') % (id, id, y, data)

def presentation():
    P = 'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
    parts = {}
    parts['[Content_Types].xml'] = types([
        ('/ppt/presentation.xml', 'presentationml.presentation.main+xml'),
        ('/ppt/slideMasters/slideMaster1.xml', 'presentationml.slideMaster+xml'),
        ('/ppt/slideLayouts/slideLayout1.xml', 'presentationml.slideLayout+xml'),
        ('/ppt/slides/slide1.xml', 'presentationml.slide+xml'), ('/ppt/slides/slide2.xml', 'presentationml.slide+xml'),
        ('/ppt/slides/slide3.xml', 'presentationml.slide+xml'),
        ('/ppt/charts/chart1.xml', 'drawingml.chart+xml'), ('/ppt/diagrams/drawing1.xml', 'drawingml.diagramDrawing+xml')])
    parts['_rels/.rels'] = rels([('officeDocument', 'ppt/presentation.xml')])
    parts['ppt/presentation.xml'] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:presentation %s %s %s>'
        '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
        '<p:sldIdLst><p:sldId id="256" r:id="rId2"/><p:sldId id="257" r:id="rId3"/><p:sldId id="258" r:id="rId4"/></p:sldIdLst>'
        '<p:sldSz cx="9144000" cy="6858000" type="screen4x3"/><p:notesSz cx="6858000" cy="9144000"/></p:presentation>') % (NS_A, NS_R, P)
    parts['ppt/_rels/presentation.xml.rels'] = rels([('slideMaster', 'slideMasters/slideMaster1.xml'),
                                                     ('slide', 'slides/slide1.xml'), ('slide', 'slides/slide2.xml'),
                                                     ('slide', 'slides/slide3.xml')])
    tree = ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr/></p:spTree></p:cSld>')
    parts['ppt/slideMasters/slideMaster1.xml'] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldMaster %s %s %s>%s'
        '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
        'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
        '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>') % (NS_A, NS_R, P, tree)
    parts['ppt/slideMasters/_rels/slideMaster1.xml.rels'] = rels([('slideLayout', '../slideLayouts/slideLayout1.xml')])
    parts['ppt/slideLayouts/slideLayout1.xml'] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldLayout %s %s %s>%s</p:sldLayout>') % (NS_A, NS_R, P, tree)
    parts['ppt/slideLayouts/_rels/slideLayout1.xml.rels'] = rels([('slideMaster', '../slideMasters/slideMaster1.xml')])
    parts['ppt/slides/slide1.xml'] = slide(text_shape(2, 457200, 'Opening slide words'))
    parts['ppt/slides/_rels/slide1.xml.rels'] = rels([('slideLayout', '../slideLayouts/slideLayout1.xml')])
    parts['ppt/slides/slide2.xml'] = slide(
        text_shape(2, 228600, 'Chart slide words') +
        frame(3, 1000000, '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart %s r:id="rId2"/></a:graphicData>' % NS_C))
    parts['ppt/slides/_rels/slide2.xml.rels'] = rels([('slideLayout', '../slideLayouts/slideLayout1.xml'),
                                                      ('chart', '../charts/chart1.xml')])
    parts['ppt/charts/chart1.xml'] = chart(False)
    parts['ppt/slides/slide3.xml'] = slide(
        text_shape(2, 228600, 'Diagram slide words') +
        frame(3, 1000000, '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/diagram">'
                          '<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" r:dm="rId3" r:lo="rId3" r:qs="rId3" r:cs="rId3"/></a:graphicData>'))
    parts['ppt/slides/_rels/slide3.xml.rels'] = rels([('slideLayout', '../slideLayouts/slideLayout1.xml'),
                                                      ('http://schemas.microsoft.com/office/2007/relationships/diagramDrawing', '../diagrams/drawing1.xml')])
    parts['ppt/diagrams/drawing1.xml'] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><dsp:drawing '
        'xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" %s %s><dsp:spTree>'
        '<dsp:nvGrpSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>'
        '<dsp:sp modelId="{1}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvSpPr/></dsp:nvSpPr>'
        '<dsp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="3000000" cy="1000000"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></dsp:spPr>'
        '<dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="2000"/><a:t>Diagram box words</a:t></a:r></a:p></dsp:txBody>'
        '</dsp:sp></dsp:spTree></dsp:drawing>') % (NS_A, NS_R)
    return parts

def document():
    W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
    WP = 'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"'
    parts = {}
    parts['[Content_Types].xml'] = types([('/word/document.xml', 'wordprocessingml.document.main+xml'),
                                          ('/word/charts/chart1.xml', 'drawingml.chart+xml')])
    parts['_rels/.rels'] = rels([('officeDocument', 'word/document.xml')])
    parts['word/_rels/document.xml.rels'] = rels([('chart', 'charts/chart1.xml')])
    parts['word/document.xml'] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s %s %s %s><w:body>'
        '<w:p><w:r><w:t>Kept words of the document</w:t></w:r></w:p>'
        '<w:p><w:r><w:drawing><wp:inline><wp:extent cx="4572000" cy="2743200"/><wp:docPr id="1" name="Chart 1"/>'
        '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
        '<c:chart %s r:id="rId1"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>'
        '<w:p><w:r><w:t>Words after the chart</w:t></w:r></w:p></w:body></w:document>') % (W, WP, NS_A, NS_R, NS_C)
    parts['word/charts/chart1.xml'] = chart(False)
    return parts

out, kind, damage = sys.argv[1], sys.argv[2], sys.argv[3]
part = sys.argv[4]
parts = presentation() if kind == 'pptx' else document() if kind == 'docx' else workbook(34464 if kind == 'rows' else 0)
if damage == 'cut':
    parts[part] = parts[part][:len(parts[part]) // 2]
elif damage == 'xml':
    parts[part] = parts[part].replace('</a:graphic>', '</a:graphics>', 1).replace('</c:plotArea>', '</c:plotAreas>', 1).replace('</dsp:sp>', '</dsp:spx>', 1)
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
if damage == 'deflate':
    # The part's first deflate block is of the reserved type: its bytes cannot be inflated.
    with zipfile.ZipFile(out) as z:
        info = z.getinfo(part)
    data = bytearray(open(out, 'rb').read())
    at = info.header_offset
    start = at + 30 + int.from_bytes(data[at + 26:at + 28], 'little') + int.from_bytes(data[at + 28:at + 30], 'little')
    data[start] = 0x07
    open(out, 'wb').write(bytes(data))
)py";
    // The order is that of sys.argv[1] to sys.argv[4] in the script. part is passed even when
    // empty, because the script reads the fourth argument whatever the damage; "none" then makes
    // no use of it, while the other kinds of damage need the exact name of a part in the chosen
    // package, without a leading slash, such as "xl/charts/chart1.xml". The "rows" workbook has no
    // drawing or chart part to name. A kind the script doesn't know gives the workbook with the
    // chart, and an unknown damage leaves the package sound, so a misspelt word raises no error.
    return RunPython(script, {path.string(), kind, damage, part});
}

} // namespace qvtest
