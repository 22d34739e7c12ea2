#!/usr/bin/python3
# Writes lists.docx in the given folder: a numbered list of three items, a paragraph, a bullet
# list of two items, and a numbered list with a second level ("List Number 2" items).
import sys

from docx import Document

doc = Document()
doc.add_paragraph("Numbers follow.")
for text in ("first item", "second item", "third item"):
    doc.add_paragraph(text, style="List Number")
doc.add_paragraph("Bullets follow.")
for text in ("dot one", "dot two"):
    doc.add_paragraph(text, style="List Bullet")
doc.add_paragraph("fourth item", style="List Number")
doc.add_paragraph("inner item", style="List Number 2")
doc.save(sys.argv[1] + "/lists.docx")
