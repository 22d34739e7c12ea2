#!/usr/bin/python3
"""Writes documents, workbooks and presentations with outside producers, for the round-trip tests.

    make_producer_files.py <out dir>

python3-docx and python3-openpyxl write .docx and .xlsx directly; LibreOffice converts flat ODF
sources (written here) to .docx, .xlsx and .pptx, one conversion run per target format. A producer
that is missing is skipped; the manifest lists what was made. Exit status 0 unless a producer that
is present fails.
"""
import os
import shutil
import subprocess
import sys

OUT = sys.argv[1]


def python_docx(path):
    import docx
    from docx.enum.section import WD_SECTION
    from docx.shared import Pt
    d = docx.Document()
    d.core_properties.title = "Round trip"
    d.core_properties.author = "python-docx"
    d.add_heading("Heading one", 1)
    p = d.add_paragraph("Plain, ")
    p.add_run("bold").bold = True
    p.add_run(" and ")
    r = p.add_run("italic 12pt")
    r.italic = True
    r.font.size = Pt(12)
    d.add_paragraph("first bullet", style="List Bullet")
    d.add_paragraph("second number", style="List Number")
    t = d.add_table(rows=3, cols=3)
    t.style = "Table Grid"
    for i, row in enumerate(t.rows):
        for j, cell in enumerate(row.cells):
            cell.text = "r%dc%d" % (i, j)
    t.cell(0, 0).merge(t.cell(0, 1))
    d.sections[0].header.paragraphs[0].text = "Header text"
    d.sections[0].footer.paragraphs[0].text = "Footer text"
    d.add_page_break()
    s = d.add_section(WD_SECTION.NEW_PAGE)
    s.orientation = 1
    d.add_paragraph("Last paragraph \u00e9\u4e2d")
    d.save(path)


def openpyxl_book(path):
    import openpyxl
    from openpyxl.comments import Comment
    from openpyxl.formatting.rule import CellIsRule, ColorScaleRule
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    from openpyxl.worksheet.datavalidation import DataValidation
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Name", "Qty", "Price", "Total"])
    for i in range(1, 21):
        ws.append(["item %d" % i, i, i * 1.25, "=B%d*C%d" % (i + 1, i + 1)])
    ws["F1"] = "merged"
    ws.merge_cells("F1:G2")
    ws["A1"].font = Font(bold=True, color="FF0000", name="Arial", size=12)
    ws["B1"].fill = PatternFill("solid", fgColor="FFFF00")
    ws["C1"].border = Border(left=Side(style="thin"), bottom=Side(style="double", color="0000FF"))
    ws["D1"].alignment = Alignment(horizontal="center", wrap_text=True)
    ws["C2"].number_format = "0.00%"
    ws["A2"].comment = Comment("a note", "openpyxl")
    ws["A3"].hyperlink = "http://example.invalid/x"
    ws.column_dimensions["A"].width = 20
    ws.row_dimensions[3].height = 30
    ws.freeze_panes = "B2"
    ws.auto_filter.ref = "A1:D21"
    ws.conditional_formatting.add("B2:B21", CellIsRule(operator="greaterThan", formula=["10"],
                                                      fill=PatternFill("solid", bgColor="FFC7CE")))
    ws.conditional_formatting.add("C2:C21", ColorScaleRule(start_type="min", start_color="FFFFFF",
                                                           end_type="max", end_color="00FF00"))
    dv = DataValidation(type="whole", operator="between", formula1="1", formula2="100", allow_blank=True)
    dv.add("B2:B21")
    ws.add_data_validation(dv)
    ws.protection.sheet = True
    ws.print_options.gridLines = True
    ws.page_setup.orientation = "landscape"
    ws.oddHeader.center.text = "Page &P"
    wb.defined_names.append(openpyxl.workbook.defined_name.DefinedName("Total", attr_text="Data!$D$2:$D$21"))
    other = wb.create_sheet("Other")
    other["A1"] = 3.5
    other["A2"] = True
    other["A3"] = "=SUM(Data!B2:B21)"
    other["B1"] = "text with  spaces "
    # A table part, a chart sheet and a link to another workbook: parts no other producer here writes.
    from openpyxl.chart import BarChart, Reference
    from openpyxl.packaging.relationship import Relationship
    from openpyxl.workbook.external_link import external as xl
    from openpyxl.worksheet.table import Table, TableStyleInfo
    table = Table(displayName="Items", ref="A1:D21")
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
    ws.add_table(table)
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=21), titles_from_data=True)
    wb.create_chartsheet("Chart").add_chart(chart)
    book = xl.ExternalBook(sheetNames=xl.ExternalSheetNames(sheetName=["Prices"]), id="rId1",
                           sheetDataSet=xl.ExternalSheetDataSet(sheetData=[xl.ExternalSheetData(
                               sheetId=0, row=[xl.ExternalRow(r=1, cell=[xl.ExternalCell(r="A1", v="5")])])]))
    link = xl.ExternalLink(externalBook=book)
    link.file_link = Relationship(type="externalLinkPath", Target="prices.xlsx", TargetMode="External")
    wb._external_links.append(link)
    other["B2"] = "=[1]Prices!A1"
    wb.properties.creator = "openpyxl"
    wb.save(path)


def openpyxl_charts(path):
    """Charts of every common type with titles, legends, axes, data labels and trendlines, a picture,
    and a comment (whose note shape openpyxl writes as VML)."""
    import io
    import openpyxl
    from openpyxl.chart import AreaChart, BarChart, LineChart, PieChart, Reference, ScatterChart, Series
    from openpyxl.chart.label import DataLabelList
    from openpyxl.chart.layout import Layout, ManualLayout
    from openpyxl.chart.trendline import Trendline
    from openpyxl.comments import Comment
    from openpyxl.drawing.image import Image
    from PIL import Image as PilImage
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Series"
    ws.append(["Month", "North", "South", "West"])
    for i in range(1, 13):
        ws.append(["m%d" % i, i * 3, 40 - i * 2, (i * 7) % 11])
    cats = Reference(ws, min_col=1, min_row=2, max_row=13)
    data = Reference(ws, min_col=2, min_row=1, max_col=4, max_row=13)

    bar = BarChart()
    bar.type = "col"
    bar.grouping = "clustered"
    bar.title = "Bar chart"
    bar.y_axis.title = "Units"
    bar.x_axis.title = "Month"
    bar.add_data(data, titles_from_data=True)
    bar.set_categories(cats)
    bar.dataLabels = DataLabelList()
    bar.dataLabels.showVal = True
    bar.legend.position = "b"
    ws.add_chart(bar, "F2")

    line = LineChart()
    line.title = "Line chart"
    line.add_data(data, titles_from_data=True)
    line.set_categories(cats)
    line.series[0].marker.symbol = "triangle"
    line.series[0].smooth = True
    line.series[1].trendline = Trendline(trendlineType="linear", dispRSqr=True, dispEq=True)
    line.y_axis.majorGridlines = None
    line.layout = Layout(manualLayout=ManualLayout(x=0.1, y=0.1, h=0.7, w=0.8))
    ws.add_chart(line, "F20")

    pie = PieChart()
    pie.title = "Pie chart"
    pie.add_data(Reference(ws, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    pie.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6))
    pie.dataLabels = DataLabelList()
    pie.dataLabels.showPercent = True
    ws.add_chart(pie, "P2")

    scatter = ScatterChart()
    scatter.title = "Scatter chart"
    scatter.style = 13
    xs = Reference(ws, min_col=2, min_row=2, max_row=13)
    for col in (3, 4):
        s = Series(Reference(ws, min_col=col, min_row=1, max_row=13), xs, title_from_data=True)
        s.marker.symbol = "circle"
        s.trendline = Trendline(trendlineType="poly", order=2)
        scatter.series.append(s)
    scatter.x_axis.title = "North"
    ws.add_chart(scatter, "P20")

    area = AreaChart()
    area.title = "Area chart"
    area.grouping = "stacked"
    area.add_data(data, titles_from_data=True)
    area.set_categories(cats)
    area.legend = None
    ws.add_chart(area, "F38")

    # The other chart groups: 3-D bars, doughnut, pie of pie, radar, bubble, stock and surface, with
    # error bars and up-down bars.
    from openpyxl.chart import (BarChart3D, BubbleChart, DoughnutChart, ProjectedPieChart, RadarChart, StockChart,
                                SurfaceChart)
    from openpyxl.chart.error_bar import ErrorBars
    from openpyxl.chart.updown_bars import UpDownBars
    more = wb.create_sheet("More")
    more.append(["Day", "Open", "High", "Low", "Close"])
    for i in range(1, 8):
        more.append(["d%d" % i, 10 + i, 14 + i, 8 + i, 12 + i])
    days = Reference(more, min_col=1, min_row=2, max_row=8)
    bar3d = BarChart3D()
    bar3d.title = "3-D bars"
    bar3d.add_data(Reference(more, min_col=2, min_row=1, max_col=3, max_row=8), titles_from_data=True)
    bar3d.set_categories(days)
    bar3d.series[0].errBars = ErrorBars(errDir="y", errValType="fixedVal", val=1.5, errBarType="both")
    more.add_chart(bar3d, "G2")
    doughnut = DoughnutChart()
    doughnut.add_data(Reference(more, min_col=2, min_row=1, max_row=8), titles_from_data=True)
    doughnut.set_categories(days)
    doughnut.holeSize = 40
    more.add_chart(doughnut, "G20")
    of_pie = ProjectedPieChart()
    of_pie.type = "pie"
    of_pie.splitType = "pos"
    of_pie.add_data(Reference(more, min_col=3, min_row=1, max_row=8), titles_from_data=True)
    of_pie.set_categories(days)
    more.add_chart(of_pie, "G38")
    radar = RadarChart()
    radar.type = "filled"
    radar.add_data(Reference(more, min_col=2, min_row=1, max_col=5, max_row=8), titles_from_data=True)
    radar.set_categories(days)
    more.add_chart(radar, "Q2")
    bubble = BubbleChart()
    bubble.style = 18
    bubble.series.append(Series(values=Reference(more, min_col=3, min_row=2, max_row=8),
                                xvalues=Reference(more, min_col=2, min_row=2, max_row=8),
                                zvalues=Reference(more, min_col=4, min_row=2, max_row=8), title="Bubbles"))
    more.add_chart(bubble, "Q20")
    stock = StockChart()
    stock.add_data(Reference(more, min_col=2, min_row=1, max_col=5, max_row=8), titles_from_data=True)
    stock.set_categories(days)
    stock.hiLowLines = openpyxl.chart.axis.ChartLines()
    stock.upDownBars = UpDownBars(gapWidth=50)
    more.add_chart(stock, "Q38")
    surface = SurfaceChart()
    surface.add_data(Reference(more, min_col=2, min_row=1, max_col=5, max_row=8), titles_from_data=True)
    surface.set_categories(days)
    more.add_chart(surface, "Q56")

    picture = io.BytesIO()
    PilImage.new("RGB", (16, 8), (200, 30, 30)).save(picture, format="PNG")
    picture.seek(0)
    ws.add_image(Image(picture), "P38")
    ws["A20"].comment = Comment("a note on the chart data", "openpyxl")
    wb.save(path)


FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:math="http://www.w3.org/1998/Math/MathML"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><dc:title>LibreOffice text</dc:title><meta:keyword>round</meta:keyword><dc:creator>qv tests</dc:creator>
  <meta:user-defined meta:name="Client" meta:value-type="string">Acme</meta:user-defined></office:meta>
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph"/>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:margin-top="0.2in" fo:keep-with-next="always"/>
   <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style>
  <style:style style:name="Emph" style:family="text"><style:text-properties fo:font-style="italic" fo:color="#c00000"/></style:style>
  <text:list-style style:name="Num1"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/>
   <text:list-level-style-bullet text:level="2" text:bullet-char="-"/></text:list-style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-left="1in" fo:margin-right="1in" fo:margin-top="0.8in" fo:margin-bottom="0.8in"/>
   <style:header-style/><style:footer-style/></style:page-layout>
  <style:style style:name="Sect1" style:family="section"><style:section-properties><style:columns fo:column-count="2" fo:column-gap="0.3in"/></style:section-properties></style:style>
  <style:style style:name="P1" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:text-align="center" fo:border="0.5pt solid #000000"/></style:style>
  <style:style style:name="Tab1" style:family="table"><style:table-properties style:width="6in" table:align="margins"/></style:style>
  <style:style style:name="Cell1" style:family="table-cell"><style:table-cell-properties fo:background-color="#dddddd" fo:border="0.5pt solid #000000"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
  <style:header><text:p>Header <text:page-number text:select-page="current">1</text:page-number></text:p></style:header>
  <style:footer><text:p>Footer <text:date>2024-01-02</text:date></text:p></style:footer></style:master-page></office:master-styles>
 <office:body><office:text>
  <text:tracked-changes><text:changed-region text:id="ct1"><text:insertion><office:change-info><dc:creator>Reviewer</dc:creator><dc:date>2024-01-02T10:00:00</dc:date></office:change-info></text:insertion></text:changed-region>
   <text:changed-region text:id="ct2"><text:deletion><office:change-info><dc:creator>Reviewer</dc:creator><dc:date>2024-01-02T10:01:00</dc:date></office:change-info><text:p>gone</text:p></text:deletion></text:changed-region></text:tracked-changes>
  <text:h text:style-name="Heading_20_1" text:outline-level="1">Title heading</text:h>
  <text:p text:style-name="P1">Centred <text:span text:style-name="Emph">emphasis</text:span> with a footnote<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>The footnote.</text:p></text:note-body></text:note> and an endnote<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p>The endnote.</text:p></text:note-body></text:note>.</text:p>
  <text:p>A <text:bookmark-start text:name="mark1"/>bookmarked<text:bookmark-end text:name="mark1"/> word, a comment<office:annotation office:name="c1"><dc:creator>Commenter</dc:creator><dc:date>2024-01-02T11:00:00</dc:date><text:p>Comment text</text:p></office:annotation>here<office:annotation-end office:name="c1"/>, inserted <text:change-start text:change-id="ct1"/>new words<text:change-end text:change-id="ct1"/> and deleted <text:change text:change-id="ct2"/>text.</text:p>
  <text:p>Fields: page <text:page-number text:select-page="current">1</text:page-number> of <text:page-count>1</text:page-count>, title <text:title>LibreOffice text</text:title>, link <text:a xlink:type="simple" xlink:href="http://example.invalid/">example</text:a>, tab<text:tab/>end<text:line-break/>next line.</text:p>
  <text:p>A content control: <loext:content-control loext:showing-place-holder="true"><text:span>Click here</text:span></loext:content-control> and a checkbox <loext:content-control loext:checkbox="true" loext:checked="true" loext:checked-state="&#x2612;" loext:unchecked-state="&#x2610;">&#x2612;</loext:content-control>.</text:p>
  <text:list text:style-name="Num1"><text:list-item><text:p>first item</text:p><text:list><text:list-item><text:p>nested item</text:p></text:list-item></text:list></text:list-item><text:list-item><text:p>second item</text:p></text:list-item></text:list>
  <table:table table:name="T1" table:style-name="Tab1"><table:table-column table:number-columns-repeated="3"/>
   <table:table-row><table:table-cell table:style-name="Cell1" table:number-columns-spanned="2" office:value-type="string"><text:p>spanned</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell table:number-rows-spanned="2"><text:p>down</text:p></table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell><table:table-cell><text:p>c</text:p></table:table-cell></table:table-row>
   <table:table-row><table:covered-table-cell/><table:table-cell><text:p>e</text:p></table:table-cell><table:table-cell><text:p>f</text:p></table:table-cell></table:table-row></table:table>
  <text:section text:name="Columns" text:style-name="Sect1"><text:p>Text in two columns, long enough to fill a line or two of the section.</text:p></text:section>
  <text:p>A formula object follows.</text:p>
  <text:p><draw:frame draw:name="Formula" svg:width="1in" svg:height="0.3in" text:anchor-type="as-char"><draw:object><math:math><math:semantics><math:mrow><math:mi>x</math:mi><math:mo>=</math:mo><math:mfrac><math:mn>1</math:mn><math:mn>2</math:mn></math:mfrac></math:mrow><math:annotation encoding="StarMath 5.0">x = 1 over 2</math:annotation></math:semantics></math:math></draw:object></draw:frame></text:p>
  <text:p>Last paragraph.</text:p>
 </office:text></office:body></office:document>
"""

FODS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:meta><dc:title>LibreOffice sheet</dc:title></office:meta>
 <office:styles><style:style style:name="Default" style:family="table-cell"/>
  <style:style style:name="Bad" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:background-color="#ffc7ce"/><style:text-properties fo:color="#9c0006"/></style:style></office:styles>
 <office:automatic-styles>
  <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N2"><style:table-cell-properties fo:border="0.5pt solid #000000"/><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="ce2" style:family="table-cell"><style:map style:condition="cell-content()&gt;10" style:apply-style-name="Bad" style:base-cell-address="Data.B2"/></style:style>
  <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="1.5in"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:content-validations><table:content-validation table:name="val1" table:condition="of:cell-content-is-whole-number() and of:cell-content-is-between(1;100)" table:allow-empty-cell="true" table:base-cell-address="Data.B2"><table:error-message table:display="true" table:message-type="stop"><text:p>1 to 100</text:p></table:error-message></table:content-validation></table:content-validations>
  <table:table table:name="Data"><table:table-column table:style-name="co1"/><table:table-column table:number-columns-repeated="4"/>
   <table:table-row><table:table-cell office:value-type="string"><text:p>Region</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Units</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Price</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Total</text:p></table:table-cell><table:table-cell table:number-columns-spanned="1" table:number-rows-spanned="1"/></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>North</text:p></table:table-cell><table:table-cell table:style-name="ce2" table:content-validation-name="val1" office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell><table:table-cell table:style-name="ce1" office:value-type="float" office:value="2.5"><text:p>2.50</text:p></table:table-cell><table:table-cell table:formula="of:=[.B2]*[.C2]" office:value-type="float" office:value="30"><text:p>30</text:p></table:table-cell><table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2" office:value-type="string"><text:p>merged</text:p><office:annotation><dc:creator>Someone</dc:creator><text:p>a comment</text:p></office:annotation></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>South</text:p></table:table-cell><table:table-cell table:style-name="ce2" table:content-validation-name="val1" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell><table:table-cell table:style-name="ce1" office:value-type="float" office:value="4"><text:p>4.00</text:p></table:table-cell><table:table-cell table:formula="of:=[.B3]*[.C3]" office:value-type="float" office:value="28"><text:p>28</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>North</text:p></table:table-cell><table:table-cell table:style-name="ce2" table:content-validation-name="val1" office:value-type="float" office:value="20"><text:p>20</text:p></table:table-cell><table:table-cell table:style-name="ce1" office:value-type="float" office:value="1"><text:p>1.00</text:p></table:table-cell><table:table-cell table:formula="of:=[.B4]*[.C4]" office:value-type="float" office:value="20"><text:p>20</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>Sum</text:p></table:table-cell><table:table-cell table:formula="of:=SUM([.B2:.B4])" office:value-type="float" office:value="39"><text:p>39</text:p></table:table-cell><table:table-cell office:value-type="date" office:date-value="2024-03-01"><text:p>03/01/24</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell></table:table-row>
  </table:table>
  <table:table table:name="Pivot"><table:table-row><table:table-cell/></table:table-row></table:table>
  <table:database-ranges><table:database-range table:name="__Anonymous_Sheet_DB__0" table:target-range-address="Data.A1:Data.D4" table:display-filter-buttons="true"/></table:database-ranges>
  <table:data-pilot-tables><table:data-pilot-table table:name="DataPilot1" table:target-range-address="Pivot.A1:Pivot.B5" table:buttons="Pivot.A1">
   <table:source-cell-range table:cell-range-address="Data.A1:Data.D4"/>
   <table:data-pilot-field table:source-field-name="Region" table:orientation="row"><table:data-pilot-level/></table:data-pilot-field>
   <table:data-pilot-field table:source-field-name="Units" table:orientation="data" table:function="sum"/>
   <table:data-pilot-field table:source-field-name="" table:orientation="column" table:is-data-layout-field="true"><table:data-pilot-level/></table:data-pilot-field>
  </table:data-pilot-table></table:data-pilot-tables>
 </office:spreadsheet></office:body></office:document>
"""

FODP = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" xmlns:anim="urn:oasis:names:tc:opendocument:xmlns:animation:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:meta><dc:title>LibreOffice slides</dc:title></office:meta>
 <office:styles/>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="10in" fo:page-height="7.5in"/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties presentation:transition-type="automatic" presentation:transition-speed="medium" smil:type="barWipe" smil:subtype="leftToRight" presentation:duration="PT5S"/></style:style>
  <style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties smil:type="fade" smil:subtype="crossfade" presentation:transition-speed="slow"/></style:style>
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#729fcf"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="One" draw:style-name="dp1" draw:master-page-name="Default" presentation:presentation-page-layout-name="AL1T1">
   <draw:frame presentation:class="title" svg:x="1in" svg:y="0.5in" svg:width="8in" svg:height="1in"><draw:text-box><text:p>First slide title</text:p></draw:text-box></draw:frame>
   <draw:frame presentation:class="outline" svg:x="1in" svg:y="2in" svg:width="8in" svg:height="4in"><draw:text-box><text:list><text:list-item><text:p>Bullet one</text:p></text:list-item><text:list-item><text:p>Bullet two</text:p></text:list-item></text:list></draw:text-box></draw:frame>
   <draw:custom-shape draw:style-name="gr1" svg:x="7in" svg:y="5in" svg:width="2in" svg:height="1in" draw:id="sh1"><text:p>Shape</text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>
   <anim:par presentation:node-type="timing-root"><anim:seq presentation:node-type="main-sequence"><anim:par smil:begin="next"><anim:par smil:begin="0s"><anim:par smil:begin="0s" smil:fill="hold" presentation:node-type="on-click" presentation:preset-class="entrance" presentation:preset-id="ooo-entrance-appear"><anim:set smil:begin="0s" smil:dur="0.001s" smil:fill="hold" smil:targetElement="sh1" smil:attributeName="visibility" smil:to="visible"/></anim:par></anim:par></anim:par></anim:seq></anim:par>
   <officeooo:annotation xmlns:officeooo="http://openoffice.org/2009/office" svg:x="1in" svg:y="1in" svg:width="1in" svg:height="1in"><dc:creator>Ann</dc:creator><dc:date>2024-01-01T10:00:00</dc:date><text:p>a slide comment</text:p></officeooo:annotation>
   <presentation:notes><draw:page-thumbnail presentation:class="page"/><draw:frame presentation:class="notes" svg:x="1in" svg:y="5in" svg:width="6in" svg:height="3in"><draw:text-box><text:p>Speaker notes one</text:p></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
  <draw:page draw:name="Two" draw:style-name="dp2" draw:master-page-name="Default">
   <draw:frame presentation:class="title" svg:x="1in" svg:y="0.5in" svg:width="8in" svg:height="1in"><draw:text-box><text:p>Second slide</text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="1in" svg:y="2in" svg:width="6in" svg:height="2in"><table:table><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell><text:p>t1</text:p></table:table-cell><table:table-cell><text:p>t2</text:p></table:table-cell></table:table-row></table:table></draw:frame>
   <presentation:notes><draw:frame presentation:class="notes" svg:x="1in" svg:y="5in" svg:width="6in" svg:height="3in"><draw:text-box><text:p>Speaker notes two</text:p></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
 </office:presentation></office:body></office:document>
"""


# Shapes for the DrawingML round trips: gradient, hatch and picture fills, line ends, a shadow,
# adjust values, a custom path, a rotated ellipse and a picture; and a chart of LibreOffice's own
# (a line and a bar series with titles, a legend and gridlines), which it writes as a chart part.
FODP_SHAPES = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles>
  <draw:gradient draw:name="g1" draw:style="linear" draw:start-color="#ff0000" draw:end-color="#0000ff" draw:angle="450" draw:border="0%"/>
  <draw:hatch draw:name="h1" draw:style="single" draw:color="#3465a4" draw:distance="0.1in" draw:rotation="450"/>
  <draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" svg:d="M10 0l-10 30h20z"/>
  <draw:fill-image draw:name="tile"><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAFklEQVR4nGP4z8DwHwyBDJgIAMoHB/l5ky3OAAAAAElFTkSuQmCC</office:binary-data></draw:fill-image>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="10in" fo:page-height="7.5in"/></style:page-layout>
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="g1" draw:shadow="visible" draw:shadow-offset-x="0.05in" draw:shadow-offset-y="0.05in" draw:shadow-color="#808080"/></style:style>
  <style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:fill="hatch" draw:fill-hatch-name="h1" svg:stroke-color="#ff6600" svg:stroke-width="0.03in" draw:stroke="dash"/></style:style>
  <style:style style:name="gr3" style:family="graphic"><style:graphic-properties draw:marker-end="Arrow" draw:marker-end-width="0.15in" draw:marker-start="Arrow" draw:marker-start-width="0.1in" svg:stroke-width="0.02in"/></style:style>
  <style:style style:name="gr4" style:family="graphic"><style:graphic-properties draw:fill="bitmap" draw:fill-image-name="tile" style:repeat="repeat"/></style:style>
  <style:style style:name="gr5" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#70ad47" draw:opacity="60%" draw:textarea-vertical-align="middle"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="Shapes" draw:master-page-name="Default">
   <draw:custom-shape draw:style-name="gr1" draw:name="Gradient ellipse" svg:x="0.5in" svg:y="0.5in" svg:width="2in" svg:height="1.2in" draw:transform="rotate (0.5) translate (0.5in 1.7in)"><text:p>Gradient</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="ellipse"/></draw:custom-shape>
   <draw:custom-shape draw:style-name="gr2" draw:name="Rounded" svg:x="3in" svg:y="0.5in" svg:width="2in" svg:height="1.2in"><text:p>Hatched <text:span>rounded</text:span></text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="round-rectangle" draw:modifiers="5400"/></draw:custom-shape>
   <draw:custom-shape draw:style-name="gr5" draw:name="Arrow right" svg:x="6in" svg:y="0.5in" svg:width="2in" svg:height="1in"><text:p>Arrow</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="right-arrow" draw:modifiers="16200 5400"/></draw:custom-shape>
   <draw:line draw:style-name="gr3" draw:name="Line with ends" svg:x1="0.5in" svg:y1="3in" svg:x2="4in" svg:y2="4in"/>
   <draw:path draw:style-name="gr4" draw:name="Custom path" svg:x="5in" svg:y="3in" svg:width="2in" svg:height="2in" svg:viewBox="0 0 2000 2000" svg:d="M0 0L2000 0 1000 2000C500 1500 200 800 0 0z"/>
   <draw:frame draw:name="Picture" svg:x="0.5in" svg:y="5in" svg:width="1in" svg:height="1in"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAFklEQVR4nGP4z8DwHwyBDJgIAMoHB/l5ky3OAAAAAElFTkSuQmCC</office:binary-data></draw:image></draw:frame>
   <draw:g draw:name="Group"><draw:rect svg:x="7in" svg:y="5in" svg:width="1in" svg:height="1in"/><draw:ellipse svg:x="8in" svg:y="5in" svg:width="1in" svg:height="1in"/></draw:g>
  </draw:page>
  <draw:page draw:name="Chart" draw:master-page-name="Default">
   <draw:frame draw:name="Chart 1" svg:x="1in" svg:y="1in" svg:width="6in" svg:height="4in">
    <draw:object>
     <office:document office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.chart">
      <office:body><office:chart>
       <chart:chart chart:class="chart:line" svg:width="6in" svg:height="4in">
        <chart:title><text:p>Native chart</text:p></chart:title>
        <chart:legend chart:legend-position="end"/>
        <chart:plot-area table:cell-range-address="local-table.A1:local-table.C4" chart:data-source-has-labels="both">
         <chart:axis chart:dimension="x" chart:name="primary-x"><chart:title><text:p>Quarter</text:p></chart:title><chart:categories table:cell-range-address="local-table.A2:local-table.A4"/></chart:axis>
         <chart:axis chart:dimension="y" chart:name="primary-y"><chart:grid chart:class="major"/></chart:axis>
         <chart:series chart:values-cell-range-address="local-table.B2:local-table.B4" chart:label-cell-address="local-table.B1" chart:class="chart:line"><chart:data-point chart:repeated="3"/></chart:series>
         <chart:series chart:values-cell-range-address="local-table.C2:local-table.C4" chart:label-cell-address="local-table.C1" chart:class="chart:bar"><chart:data-point chart:repeated="3"/></chart:series>
        </chart:plot-area>
        <table:table table:name="local-table">
         <table:table-header-columns><table:table-column/></table:table-header-columns>
         <table:table-columns><table:table-column table:number-columns-repeated="2"/></table:table-columns>
         <table:table-header-rows><table:table-row><table:table-cell><text:p/></table:table-cell><table:table-cell office:value-type="string"><text:p>East</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>West</text:p></table:table-cell></table:table-row></table:table-header-rows>
         <table:table-rows>
          <table:table-row><table:table-cell office:value-type="string"><text:p>Q1</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell></table:table-row>
          <table:table-row><table:table-cell office:value-type="string"><text:p>Q2</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell></table:table-row>
          <table:table-row><table:table-cell office:value-type="string"><text:p>Q3</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="6"><text:p>6</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row>
         </table:table-rows>
        </table:table>
       </chart:chart>
      </office:chart></office:body>
     </office:document>
    </draw:object>
   </draw:frame>
  </draw:page>
 </office:presentation></office:body></office:document>
"""


# A text document with drawings: a shape, a text box and a picture (LibreOffice writes them as
# DrawingML with VML fallbacks), and a chart, which it writes as a chart part.
FODT_SHAPES = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ffc000" svg:stroke-color="#c00000" style:wrap="parallel"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p>A shape <draw:custom-shape draw:style-name="gr1" draw:name="Star" text:anchor-type="paragraph" svg:x="1in" svg:y="0.2in" svg:width="1.5in" svg:height="1in"><text:p>star</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="star5"/></draw:custom-shape>and a text box <draw:frame draw:name="Box" text:anchor-type="paragraph" svg:x="3in" svg:y="0.2in" svg:width="2in" svg:height="1in"><draw:text-box><text:p>Boxed text</text:p></draw:text-box></draw:frame>with a picture <draw:frame draw:name="Picture" text:anchor-type="as-char" svg:width="0.5in" svg:height="0.5in"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAFklEQVR4nGP4z8DwHwyBDJgIAMoHB/l5ky3OAAAAAElFTkSuQmCC</office:binary-data></draw:image></draw:frame>.</text:p>
  <text:p>A chart:
   <draw:frame draw:name="Chart 1" text:anchor-type="as-char" svg:width="6in" svg:height="4in">
    <draw:object>
     <office:document office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.chart">
      <office:body><office:chart>
       <chart:chart chart:class="chart:line" svg:width="6in" svg:height="4in">
        <chart:title><text:p>Native chart</text:p></chart:title>
        <chart:legend chart:legend-position="end"/>
        <chart:plot-area table:cell-range-address="local-table.A1:local-table.C4" chart:data-source-has-labels="both">
         <chart:axis chart:dimension="x" chart:name="primary-x"><chart:title><text:p>Quarter</text:p></chart:title><chart:categories table:cell-range-address="local-table.A2:local-table.A4"/></chart:axis>
         <chart:axis chart:dimension="y" chart:name="primary-y"><chart:grid chart:class="major"/></chart:axis>
         <chart:series chart:values-cell-range-address="local-table.B2:local-table.B4" chart:label-cell-address="local-table.B1" chart:class="chart:line"><chart:data-point chart:repeated="3"/></chart:series>
         <chart:series chart:values-cell-range-address="local-table.C2:local-table.C4" chart:label-cell-address="local-table.C1" chart:class="chart:bar"><chart:data-point chart:repeated="3"/></chart:series>
        </chart:plot-area>
        <table:table table:name="local-table">
         <table:table-header-columns><table:table-column/></table:table-header-columns>
         <table:table-columns><table:table-column table:number-columns-repeated="2"/></table:table-columns>
         <table:table-header-rows><table:table-row><table:table-cell><text:p/></table:table-cell><table:table-cell office:value-type="string"><text:p>East</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>West</text:p></table:table-cell></table:table-row></table:table-header-rows>
         <table:table-rows>
          <table:table-row><table:table-cell office:value-type="string"><text:p>Q1</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell></table:table-row>
          <table:table-row><table:table-cell office:value-type="string"><text:p>Q2</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell></table:table-row>
          <table:table-row><table:table-cell office:value-type="string"><text:p>Q3</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="6"><text:p>6</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell></table:table-row>
         </table:table-rows>
        </table:table>
       </chart:chart>
      </office:chart></office:body>
     </office:document>
    </draw:object>
   </draw:frame></text:p>
 </office:text></office:body></office:document>
"""


# A workbook with tracked changes: LibreOffice writes the revision headers, logs and user names.
FODS_REVISIONS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet>
  <table:tracked-changes>
   <table:cell-content-change table:id="ct1">
    <table:cell-address table:column="1" table:row="0" table:table="0"/>
    <office:change-info><dc:creator>Ann</dc:creator><dc:date>2024-01-01T10:00:00</dc:date></office:change-info>
    <table:previous><table:change-track-table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:change-track-table-cell></table:previous>
   </table:cell-content-change>
   <table:insertion table:id="ct2" table:type="row" table:position="2" table:table="0">
    <office:change-info><dc:creator>Bob</dc:creator><dc:date>2024-01-02T10:00:00</dc:date></office:change-info>
   </table:insertion>
  </table:tracked-changes>
  <table:table table:name="Changed"><table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>b</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>inserted</text:p></table:table-cell></table:table-row></table:table>
 </office:spreadsheet></office:body></office:document>
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    made = []
    try:
        python_docx(os.path.join(OUT, "pydocx.docx"))
        made.append("pydocx.docx")
    except ImportError:
        print("python3-docx missing: skipped")
    try:
        openpyxl_book(os.path.join(OUT, "openpyxl.xlsx"))
        made.append("openpyxl.xlsx")
    except ImportError:
        print("python3-openpyxl missing: skipped")
    try:
        openpyxl_charts(os.path.join(OUT, "openpyxl-charts.xlsx"))
        made.append("openpyxl-charts.xlsx")
    except ImportError:
        print("python3-openpyxl or python3-pil missing: skipped")
    if os.path.exists("/usr/bin/soffice"):
        src = os.path.join(OUT, "src")
        os.makedirs(src, exist_ok=True)
        for name, text in (("lo.fodt", FODT), ("lo.fods", FODS), ("lo.fodp", FODP), ("lo-revisions.fods", FODS_REVISIONS),
                           ("lo-shapes.fodp", FODP_SHAPES), ("lo-shapes.fodt", FODT_SHAPES)):
            with open(os.path.join(src, name), "w", encoding="utf-8") as f:
                f.write(text)
        profile = os.path.join(OUT, "profile")
        for source, target in (("lo.fodt", "docx"), ("lo.fods", "xlsx"), ("lo.fodp", "pptx"),
                               ("lo-revisions.fods", "xlsx"), ("lo-shapes.fodp", "pptx"),
                               ("lo-shapes.fodt", "docx"), ("lo-charts.xlsx", "xlsx")):
            # LibreOffice's own chart and drawing parts: the openpyxl charts, opened and saved again.
            if source == "lo-charts.xlsx":
                if "openpyxl-charts.xlsx" not in made:
                    continue
                shutil.copyfile(os.path.join(OUT, "openpyxl-charts.xlsx"), os.path.join(src, source))
            name = source.rsplit(".", 1)[0] + "." + target
            # A loaded machine now and then makes LibreOffice give up on a conversion: try twice.
            for _ in range(2):
                subprocess.run(["timeout", "180", "/usr/bin/soffice", "-env:UserInstallation=file://" + profile,
                                "--headless", "--norestore", "--convert-to", target, "--outdir", OUT,
                                os.path.join(src, source)], check=False, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                if os.path.exists(os.path.join(OUT, name)):
                    break
            if os.path.exists(os.path.join(OUT, name)):
                made.append(name)
            else:
                print("LibreOffice did not convert " + source)
                return 1
        shutil.rmtree(profile, ignore_errors=True)
    else:
        print("LibreOffice missing: skipped")
    with open(os.path.join(OUT, "manifest.txt"), "w") as f:
        f.write("\n".join(made) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
