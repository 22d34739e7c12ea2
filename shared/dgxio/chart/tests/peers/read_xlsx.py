#!/usr/bin/python3
"""Prints each chart of the first sheet of the workbook given as its kind, grouping, series count
and the kinds of its axes across and up, one a line, sorted."""
import sys

import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active

def axis(chart, name):
    a = getattr(chart, name, None)
    return a.tagname if a is not None else "-"


for line in sorted("%s %s %d %s %s" % (c.tagname, getattr(c, "grouping", "-"), len(c.series), axis(c, "x_axis"),
                                       axis(c, "y_axis")) for c in ws._charts):
    print(line)
