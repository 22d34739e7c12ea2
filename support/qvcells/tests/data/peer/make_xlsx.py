#!/usr/bin/python3
"""Writes the peer workbook: the data of grid.tsv, the Excel formulas of formulas.tsv in column H
from row 30 (shown in a 15-digit scientific format, so both peers write every digit that
counts), and the values of formats.tsv in column K from row 30 with their formats.

Usage: make_xlsx.py <folder with the .tsv files> <out.xlsx>
"""
import sys

import openpyxl


def rows(path):
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        yield line.split("\t")


def main():
    folder, out = sys.argv[1], sys.argv[2]
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    for cell, kind, value in rows(folder + "/grid.tsv"):
        c = ws[cell]
        if kind == "n":
            c.value = float(value) if "." in value or "e" in value.lower() else int(value)
        elif kind == "d":
            c.value = float(value)
            c.number_format = "yyyy-mm-dd hh:mm:ss"
        elif kind == "b":
            c.value = value == "TRUE"
        elif kind == "f":
            c.value = value
        else:
            c.value = value
            c.data_type = "s"
    for k, fields in enumerate(rows(folder + "/formulas.tsv")):
        c = ws.cell(row=30 + k, column=8, value=fields[2])
        c.number_format = "0.00000000000000E+00"
    for k, fields in enumerate(rows(folder + "/formats.tsv")):
        c = ws.cell(row=30 + k, column=11, value=float(fields[0]))
        c.number_format = fields[1]
    wb.save(out)


main()
