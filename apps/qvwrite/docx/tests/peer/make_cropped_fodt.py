#!/usr/bin/python3
# Writes cropped.fodt in the given folder: one paragraph with the 200 x 100 pixel PNG given (96 dpi)
# in its line, cropped to its top left quarter (the right and bottom halves cut away), 1.0417 in
# by 0.5208 in. LibreOffice writes it to .docx as a compatibility block whose DrawingML choice
# holds the picture with its a:srcRect and whose VML fallback has neither crop nor line place.
import base64
import sys

folder, png = sys.argv[1], sys.argv[2]
data = base64.b64encode(open(png, "rb").read()).decode()
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"')
with open(folder + "/cropped.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties
 fo:clip="rect(0in, 1.0417in, 0.5208in, 0in)"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Cropped: <draw:frame draw:style-name="fr1" draw:name="P1" text:anchor-type="as-char"
 svg:width="1.0417in" svg:height="0.5208in"><draw:image><office:binary-data>{data}</office:binary-data></draw:image></draw:frame> after.</text:p>
</office:text></office:body></office:document>
''')
