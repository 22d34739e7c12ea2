#!/usr/bin/python3
# Writes curves.fodt in the given folder: a paragraph with two freeforms anchored to it and placed
# on the page, both filled #ffcc00 with a blue line: a triangle (polygon, 5 cm from the left and
# 8 cm from the top, 6 by 3 cm) and a dome (a path with a cubic curve, 13 cm from the left,
# 4 by 3 cm). LibreOffice writes the first as VML alone and the second as the newer markup's custom
# geometry with a VML fallback.
import sys

folder = sys.argv[1]
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"')
with open(folder + "/curves.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid"
 draw:fill-color="#ffcc00" svg:stroke-color="#0000ff" style:wrap="parallel" style:horizontal-pos="from-left"
 style:horizontal-rel="page" style:vertical-pos="from-top" style:vertical-rel="page"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Before the curves.<draw:polygon draw:style-name="gr1" text:anchor-type="paragraph" svg:x="5cm" svg:y="8cm"
 svg:width="6cm" svg:height="3cm" svg:viewBox="0 0 6000 3000" draw:points="0,3000 3000,0 6000,3000"/><draw:path
 draw:style-name="gr1" text:anchor-type="paragraph" svg:x="13cm" svg:y="8cm" svg:width="4cm" svg:height="3cm"
 svg:viewBox="0 0 4000 3000" svg:d="M0 3000 C 0 0 4000 0 4000 3000 Z"/></text:p>
<text:p>After.</text:p>
</office:text></office:body></office:document>
''')
