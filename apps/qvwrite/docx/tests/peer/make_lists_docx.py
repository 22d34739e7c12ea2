#!/usr/bin/python3
# Writes lists.docx in the given folder: a numbered list of three items, a paragraph, a bullet
# list of two items, one more numbered item, an item of "List Number 2" (a list of its own),
# then an item of a second numbering instance of the numbered list's definition ("fifth item")
# and two of a third instance that starts the first level at 1 again ("again one", "again two").
import sys

from docx import Document
from docx.oxml import OxmlElement
from docx.oxml.ns import qn


def element(tag, **attributes):
    e = OxmlElement(tag)
    for name, value in attributes.items():
        e.set(qn("w:" + name), str(value))
    return e


doc = Document()
doc.add_paragraph("Numbers follow.")
for text in ("first item", "second item", "third item"):
    doc.add_paragraph(text, style="List Number")
doc.add_paragraph("Bullets follow.")
for text in ("dot one", "dot two"):
    doc.add_paragraph(text, style="List Bullet")
doc.add_paragraph("fourth item", style="List Number")
doc.add_paragraph("inner item", style="List Number 2")

numbering = doc.part.numbering_part.element
num_id = doc.styles["List Number"].element.pPr.numPr.numId.val
num = [n for n in numbering.findall(qn("w:num")) if n.get(qn("w:numId")) == str(num_id)][0]
abstract = num.find(qn("w:abstractNumId")).get(qn("w:val"))
for new_id, restart, texts in ((100, False, ("fifth item",)), (101, True, ("again one", "again two"))):
    n = element("w:num", numId=new_id)
    n.append(element("w:abstractNumId", val=abstract))
    if restart:
        override = element("w:lvlOverride", ilvl=0)
        override.append(element("w:startOverride", val=1))
        n.append(override)
    numbering.append(n)
    for text in texts:
        p = doc.add_paragraph(text, style="List Number")
        numPr = element("w:numPr")
        numPr.append(element("w:ilvl", val=0))
        numPr.append(element("w:numId", val=new_id))
        p._p.get_or_add_pPr().append(numPr)
doc.save(sys.argv[1] + "/lists.docx")
