#!/usr/bin/python3
"""Prints each chart of the first sheet of the workbook given as its kind, grouping, series count,
the kinds of its axes across and up and what its first series' X values are (numbers, text or
none: "-"), one a line, sorted."""
import sys

import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active

def axis(chart, name):
    a = getattr(chart, name, None)
    return a.tagname if a is not None else "-"


def x_values(chart):
    x = getattr(chart.series[0], "xVal", None) if chart.series else None
    if x is None:
        return "-"
    return "numbers" if (x.numRef or x.numLit) else "text" if (x.strRef or x.strLit) else "-"


for line in sorted("%s %s %d %s %s %s" % (c.tagname, getattr(c, "grouping", "-"), len(c.series), axis(c, "x_axis"),
                                          axis(c, "y_axis"), x_values(c)) for c in ws._charts):
    print(line)
