#!/usr/bin/python3
# Prints, for the .docx given, one line per in-line picture: "inline <width EMU> <height EMU>
# <image bytes> <PNG width> <PNG height>", then one line per anchored picture: "anchor
# <horizontal offset EMU> <vertical offset EMU>".
import struct
import sys

from docx import Document

doc = Document(sys.argv[1])
for shape in doc.inline_shapes:
    blip = shape._inline.graphic.graphicData.pic.blipFill.blip
    blob = doc.part.related_parts[blip.embed].blob
    width, height = struct.unpack(">II", blob[16:24]) if blob[:8] == b"\x89PNG\r\n\x1a\n" else (0, 0)
    print("inline", shape.width, shape.height, len(blob), width, height)
ns = {"wp": "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"}
for anchor in doc.element.body.iter("{%s}anchor" % ns["wp"]):
    h = anchor.find("wp:positionH/wp:posOffset", ns)
    v = anchor.find("wp:positionV/wp:posOffset", ns)
    print("anchor", h.text if h is not None else "-", v.text if v is not None else "-")
