#!/usr/bin/python3
"""Writes charts.xlsx into the folder given: openpyxl's workbook with a stacked bar chart, a pie
chart, a line chart and a scatter chart, each of two series with literal data.

Usage: make_xlsx.py <work dir>
Exits 0 on success, 2 when openpyxl is missing, 1 otherwise."""
import os
import sys

try:
    import openpyxl
    from openpyxl.chart import BarChart, LineChart, PieChart, ScatterChart
    from openpyxl.chart.data_source import AxDataSource, NumData, NumDataSource, NumVal, StrData, StrVal
    from openpyxl.chart.series import Series, SeriesLabel
except ImportError:
    print("python3-openpyxl is missing")
    sys.exit(2)

DATA = (("North", [2.5, 4, 10]), ("South", [3, 5, 7]))


def series(chart):
    for i, (name, values) in enumerate(DATA):
        chart.series.append(Series(
            idx=i, order=i, tx=SeriesLabel(v=name),
            val=NumDataSource(numLit=NumData(pt=[NumVal(idx=k, v=v) for k, v in enumerate(values)],
                                             ptCount=len(values))),
            cat=AxDataSource(strLit=StrData(pt=[StrVal(idx=k, v=q) for k, q in enumerate(["Q1", "Q2", "Q3"])],
                                            ptCount=3))))
    return chart


def numbers(values):
    return NumDataSource(numLit=NumData(pt=[NumVal(idx=k, v=v) for k, v in enumerate(values)], ptCount=len(values)))


def scatter():
    chart = ScatterChart()
    for i, (name, values) in enumerate(DATA):
        chart.series.append(Series(idx=i, order=i, tx=SeriesLabel(v=name), xVal=AxDataSource(numLit=numbers([1, 2.5, 7]).numLit),
                                   yVal=numbers(values)))
    return chart


def main(folder):
    wb = openpyxl.Workbook()
    ws = wb.active
    bar = BarChart()
    bar.type, bar.grouping, bar.overlap = "bar", "stacked", 100
    for n, chart in enumerate([series(bar), series(PieChart()), series(LineChart()), scatter()]):
        ws.add_chart(chart, "A%d" % (1 + 20 * n))
    wb.save(os.path.join(folder, "charts.xlsx"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
