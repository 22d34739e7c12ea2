#!/usr/bin/python3
"""Prints each chart of the first sheet of the workbook given as its kind, grouping and series
count, one a line, sorted."""
import sys

import openpyxl

ws = openpyxl.load_workbook(sys.argv[1]).active
for line in sorted("%s %s %d" % (c.tagname, getattr(c, "grouping", "-"), len(c.series)) for c in ws._charts):
    print(line)
