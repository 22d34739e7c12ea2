#!/usr/bin/python3
# Writes picture.docx in the given folder: a paragraph, a paragraph holding an in-line picture
# (the PNG given, 1.25 inches wide) and a closing paragraph.
import sys

from docx import Document
from docx.shared import Inches

folder, png = sys.argv[1], sys.argv[2]
doc = Document()
doc.add_paragraph("Before the picture.")
doc.add_paragraph().add_run().add_picture(png, width=Inches(1.25))
doc.add_paragraph("After the picture.")
doc.save(folder + "/picture.docx")
