#!/usr/bin/python3
# Writes shape.fodt (and the files below) in the given folder: a paragraph with an ellipse anchored to it, placed on the
# page 5 cm from the left and 8 cm from the top, 6 cm by 3 cm, filled #ffcc00 with a blue line,
# holding "Shape text" with "text" bold. LibreOffice turns it into a .docx with the newer shape
# markup and a VML fallback.
import sys

folder = sys.argv[1]
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"')
with open(folder + "/shape.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid"
 draw:fill-color="#ffcc00" svg:stroke-color="#0000ff" draw:auto-grow-height="false" draw:auto-grow-width="false"
 style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="page" style:vertical-pos="from-top"
 style:vertical-rel="page"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Before the shape.<draw:custom-shape draw:style-name="gr1" text:anchor-type="paragraph" svg:x="5cm" svg:y="8cm"
 svg:width="6cm" svg:height="3cm"><text:p>Shape <text:span text:style-name="T1">text</text:span></text:p><draw:enhanced-geometry
 draw:type="ellipse"/></draw:custom-shape></text:p>
<text:p>After.</text:p>
</office:text></office:body></office:document>
''')

# group.fodt: a group of an ellipse holding "One" (5 cm, 8 cm, 4 by 2 cm) and a rectangle holding
# "Two" (10 cm, 11 cm, 4 by 2 cm), anchored to the paragraph and placed on the page.
with open(folder + "/group.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid"
 draw:fill-color="#ffcc00" draw:auto-grow-height="false" style:wrap="parallel" style:horizontal-pos="from-left"
 style:horizontal-rel="page" style:vertical-pos="from-top" style:vertical-rel="page"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Group.<draw:g draw:style-name="gr1" text:anchor-type="paragraph"><draw:custom-shape draw:style-name="gr1"
 svg:x="5cm" svg:y="8cm" svg:width="4cm" svg:height="2cm"><text:p>One</text:p><draw:enhanced-geometry
 draw:type="ellipse"/></draw:custom-shape><draw:custom-shape draw:style-name="gr1" svg:x="10cm" svg:y="11cm"
 svg:width="4cm" svg:height="2cm"><text:p>Two</text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape></draw:g></text:p>
</office:text></office:body></office:document>
''')

# kinds.fodt: a right arrow (2 cm, 8 cm, 6 by 3 cm) holding "Plain words" without an alignment
# and "Centred words" centred, and a hexagon (10 cm, 8 cm) holding "Right words" aligned right;
# both with a 0.05 cm line, which LibreOffice writes as a bare weight in EMU.
with open(folder + "/kinds.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid"
 draw:fill-color="#ffcc00" svg:stroke-color="#0000ff" svg:stroke-width="0.05cm" draw:auto-grow-height="false"
 draw:auto-grow-width="false" style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="page"
 style:vertical-pos="from-top" style:vertical-rel="page"/></style:style>
<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
<style:style style:name="P2" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Kinds.<draw:custom-shape draw:style-name="gr1" text:anchor-type="paragraph" svg:x="2cm" svg:y="8cm"
 svg:width="6cm" svg:height="3cm"><text:p>Plain words</text:p><text:p text:style-name="P1">Centred words</text:p><draw:enhanced-geometry
 draw:type="right-arrow"/></draw:custom-shape><draw:custom-shape draw:style-name="gr1" text:anchor-type="paragraph"
 svg:x="10cm" svg:y="8cm" svg:width="6cm" svg:height="3cm"><text:p text:style-name="P2">Right words</text:p><draw:enhanced-geometry
 draw:type="hexagon"/></draw:custom-shape></text:p>
</office:text></office:body></office:document>
''')

# textbox.fodt: a text frame 5 cm from the page's left and 8 cm from its top, 6 by 3 cm, with a
# thin line and no padding, holding "Boxed words". LibreOffice writes its zero insets on the
# newer markup's body alone.
with open(folder + "/textbox.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties fo:border="0.06pt solid #000000"
 fo:padding="0cm" style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="page"
 style:vertical-pos="from-top" style:vertical-rel="page"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Before the box.<draw:frame draw:style-name="fr1" text:anchor-type="paragraph" svg:x="5cm" svg:y="8cm"
 svg:width="6cm" svg:height="3cm"><draw:text-box><text:p>Boxed words</text:p></draw:text-box></draw:frame></text:p>
<text:p>After.</text:p>
</office:text></office:body></office:document>
''')
