"""Writes chart_peer.docx into the folder given: python-docx's document with three in-line charts
whose chart parts openpyxl writes (literal data): a stacked bar chart, an exploded pie and a line
chart with markers, each between paragraphs."""
import sys

import docx
from docx.opc.constants import RELATIONSHIP_TYPE as RT
from docx.opc.packuri import PackURI
from docx.opc.part import Part
from docx.oxml import parse_xml
from openpyxl.chart import BarChart, LineChart, PieChart
from openpyxl.chart.data_source import AxDataSource, NumData, NumDataSource, NumVal, StrData, StrVal
from openpyxl.chart.series import Series, SeriesLabel
from openpyxl.xml.functions import tostring

CHART_CT = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"
DATA = (("North", [2.5, 4, 10]), ("South", [3, 5, 7]))


def series(chart, explosion=None):
    for i, (name, values) in enumerate(DATA):
        s = Series(idx=i, order=i, tx=SeriesLabel(v=name),
                   val=NumDataSource(numLit=NumData(pt=[NumVal(idx=k, v=v) for k, v in enumerate(values)],
                                                    ptCount=len(values))),
                   cat=AxDataSource(strLit=StrData(pt=[StrVal(idx=k, v=q) for k, q in enumerate(["Q1", "Q2", "Q3"])],
                                                   ptCount=3)))
        if explosion is not None:
            s.explosion = explosion
        chart.series.append(s)
    return chart


def charts():
    bar = BarChart()
    bar.type, bar.grouping, bar.overlap, bar.title = "bar", "stacked", 100, "Stacked"
    pie = PieChart()
    pie.title = "Pie"
    line = LineChart()
    line.title = "Lines"
    series(bar)
    series(pie, explosion=10)
    series(line)
    line.marker = True
    return [bar, pie, line]


def drawing(rid, n):
    return parse_xml(
        '<w:drawing xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
        'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
        'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<wp:inline><wp:extent cx="4572000" cy="2743200"/><wp:docPr id="%d" name="Chart %d"/>'
        '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
        '<c:chart r:id="%s"/></a:graphicData></a:graphic></wp:inline></w:drawing>' % (n, n, rid))


def main(folder):
    document = docx.Document()
    document.add_paragraph("Charts written by openpyxl follow.")
    for n, chart in enumerate(charts(), start=1):
        part = Part(PackURI("/word/charts/chart%d.xml" % n), CHART_CT, tostring(chart._write()),
                    document.part.package)
        rid = document.part.relate_to(part, RT.CHART)
        document.add_paragraph().add_run()._r.append(drawing(rid, n))
        document.add_paragraph("After chart %d." % n)
    document.save(folder + "/chart_peer.docx")


if __name__ == "__main__":
    main(sys.argv[1])
