#!/usr/bin/python3
# Writes header.docx in the given folder: a header holding "Logo " and an in-line picture (the
# PNG given, 1 inch wide), a footer holding the same picture half an inch wide, and a paragraph
# of body text.
import sys
from docx import Document
from docx.shared import Inches
folder, png = sys.argv[1], sys.argv[2]
doc = Document()
doc.sections[0].header.paragraphs[0].add_run("Logo ").add_picture(png, width=Inches(1))
doc.sections[0].footer.paragraphs[0].add_run().add_picture(png, width=Inches(0.5))
doc.add_paragraph("Body text.")
doc.save(folder + "/header.docx")
