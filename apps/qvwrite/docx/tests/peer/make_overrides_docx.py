#!/usr/bin/python3
# Writes overrides.docx in the given folder: items of three numbering instances of the
# "List Number" definition between plain paragraphs: the style's own ("alpha", "beta", later
# "eta"), one whose override gives the first level anew as upper roman with ")" and starts it at
# 1 ("gamma", "delta"), one that starts the first level at 5 ("epsilon", "zeta").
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
numbering = doc.part.numbering_part.element
num_id = doc.styles["List Number"].element.pPr.numPr.numId.val
num = [n for n in numbering.findall(qn("w:num")) if n.get(qn("w:numId")) == str(num_id)][0]
abstract = num.find(qn("w:abstractNumId")).get(qn("w:val"))


def instance(new_id, start, level=None):
    n = element("w:num", numId=new_id)
    n.append(element("w:abstractNumId", val=abstract))
    override = element("w:lvlOverride", ilvl=0)
    override.append(element("w:startOverride", val=start))
    if level:
        lvl = element("w:lvl", ilvl=0)
        lvl.append(element("w:start", val=1))
        lvl.append(element("w:numFmt", val=level[0]))
        lvl.append(element("w:lvlText", val=level[1]))
        lvl.append(element("w:lvlJc", val="left"))
        pPr = element("w:pPr")
        pPr.append(element("w:ind", left=1440, hanging=360))
        lvl.append(pPr)
        override.append(lvl)
    n.append(override)
    numbering.append(n)


instance(100, 1, ("upperRoman", "%1)"))
instance(101, 5)
for heading, items in (("Start.", (("alpha", None), ("beta", None))), ("Roman.", (("gamma", 100), ("delta", 100))),
                       ("Five.", (("epsilon", 101), ("zeta", 101))), ("Back.", (("eta", None),))):
    doc.add_paragraph(heading)
    for text, new_id in items:
        p = doc.add_paragraph(text, style="List Number")
        if new_id:
            numPr = element("w:numPr")
            numPr.append(element("w:ilvl", val=0))
            numPr.append(element("w:numId", val=new_id))
            p._p.get_or_add_pPr().append(numPr)
doc.save(sys.argv[1] + "/overrides.docx")
