#!/usr/bin/python3
# Writes floating.fodt in the given folder: one paragraph with the PNG given as a picture
# anchored to it, placed on the page 5 cm from the left and 8 cm from the top, 3 cm by 2 cm, with
# text wrapping round it. LibreOffice turns it into a .docx with an anchored w:drawing. A third
# argument "contour" wraps the text along the picture's outline, 0.2 cm from it at the sides.
import base64
import sys

folder, png = sys.argv[1], sys.argv[2]
contour = len(sys.argv) > 3 and sys.argv[3] == "contour"
wrap = ' style:wrap-contour="true" style:wrap-contour-mode="outside" fo:margin-left="0.2cm" fo:margin-right="0.2cm"' if contour else ""
data = base64.b64encode(open(png, "rb").read()).decode()
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')
with open(folder + "/floating.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="parallel"{wrap}
 style:horizontal-pos="from-left" style:horizontal-rel="page" style:vertical-pos="from-top" style:vertical-rel="page"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Text with a floating picture.<draw:frame draw:style-name="fr1" draw:name="P1" text:anchor-type="paragraph"
 svg:x="5cm" svg:y="8cm" svg:width="3cm" svg:height="2cm"><draw:image><office:binary-data>{data}</office:binary-data></draw:image></draw:frame></text:p>
</office:text></office:body></office:document>
''')
