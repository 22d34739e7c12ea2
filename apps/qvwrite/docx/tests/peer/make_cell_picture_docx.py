#!/usr/bin/python3
# Writes cell.docx in the given folder: a paragraph, then a table of one row whose first cell
# holds "Logo" and an in-line picture (the PNG given, 1 inch wide) and whose second cell holds
# "Text".
import sys

from docx import Document
from docx.shared import Inches

folder, png = sys.argv[1], sys.argv[2]
doc = Document()
doc.add_paragraph("Before the table.")
table = doc.add_table(rows=1, cols=2)
run = table.cell(0, 0).paragraphs[0].add_run("Logo ")
run.add_picture(png, width=Inches(1))
table.cell(0, 1).paragraphs[0].add_run("Text")
doc.save(folder + "/cell.docx")
