#!/usr/bin/python3
# Writes floating.fodt in the given folder: one paragraph with the PNG given as a picture
# anchored to it, placed on the page 5 cm from the left and 8 cm from the top, 3 cm by 2 cm, with
# text wrapping round it. LibreOffice turns it into a .docx with an anchored w:drawing.
import base64
import sys

folder, png = sys.argv[1], sys.argv[2]
data = base64.b64encode(open(png, "rb").read()).decode()
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"')
with open(folder + "/floating.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="parallel"
 style:horizontal-pos="from-left" style:horizontal-rel="page" style:vertical-pos="from-top" style:vertical-rel="page"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Text with a floating picture.<draw:frame draw:style-name="fr1" draw:name="P1" text:anchor-type="paragraph"
 svg:x="5cm" svg:y="8cm" svg:width="3cm" svg:height="2cm"><draw:image><office:binary-data>{data}</office:binary-data></draw:image></draw:frame></text:p>
</office:text></office:body></office:document>
''')
