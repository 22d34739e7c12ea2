#!/usr/bin/python3
"""Times LibreOffice drawing the benchmark's charts, for comparison with bench_qvchart (which
runs this script after its own measurements): openpyxl writes a workbook with a line chart and
one with a scatter chart of 10,000 points (100,000 when QV_BENCH_FULL is 1), and one of each
with 10 points; LibreOffice's headless conversion of each to PNG is timed, and the 10-point time
(start-up, loading, the page) is taken off the large one. Skips when LibreOffice or openpyxl is missing."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

POINTS = 100000 if os.environ.get("QV_BENCH_FULL") == "1" else 10000


def value_at(i):
    import math
    return 50 + 40 * math.sin(i * 0.001) + (i % 17)


def write_workbook(path, points, scatter):
    from openpyxl import Workbook
    from openpyxl.chart import LineChart, Reference, ScatterChart, Series
    book = Workbook()
    sheet = book.active
    for i in range(points):
        sheet.append([i, value_at(i)])
    values = Reference(sheet, min_col=2, min_row=1, max_row=points)
    if scatter:
        chart = ScatterChart()
        xs = Reference(sheet, min_col=1, min_row=1, max_row=points)
        series = Series(values, xs)
        series.marker.symbol = "square"
        chart.series.append(series)
    else:
        chart = LineChart()
        chart.add_data(values)
    chart.width, chart.height = 26.5, 21.2  # 1000 x 800 pixels at 96 dpi, in centimetres
    sheet.add_chart(chart, "D1")
    book.save(path)


# The benchmark command's shared profile when it made one (tools/bench.sh), else one of our own.
SHARED_PROFILE = os.environ.get("QV_BENCH_SOFFICE_PROFILE", "")


def convert(soffice, work, path):
    start = time.perf_counter()
    profile = SHARED_PROFILE or os.path.join(work, "profile")
    subprocess.run([soffice, "-env:UserInstallation=file://" + profile, "--headless",
                    "--norestore", "--convert-to", "png", "--outdir", work, path],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=900)
    return time.perf_counter() - start


def main():
    soffice = "/usr/bin/soffice"
    if not os.access(soffice, os.X_OK):
        print("soffice: not installed, no comparison")
        return
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        print("openpyxl: not installed, no comparison")
        return
    work = tempfile.mkdtemp(prefix="qv_soffice_chart_")
    try:
        files = {}
        for scatter in (False, True):
            for points in (10, POINTS):
                name = "%s-%d.xlsx" % ("scatter" if scatter else "line", points)
                files[(scatter, points)] = os.path.join(work, name)
                write_workbook(files[(scatter, points)], points, scatter)
        if not SHARED_PROFILE:
            convert(soffice, work, files[(False, 10)])  # the profile is made once, outside the timing
        for scatter in (False, True):
            small = convert(soffice, work, files[(scatter, 10)])
            large = convert(soffice, work, files[(scatter, POINTS)])
            print("soffice: %s chart of %d points to PNG in %.2f s, %.2f s beyond a 10-point chart"
                  % ("scatter" if scatter else "line", POINTS, large, large - small))
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
