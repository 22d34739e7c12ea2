#!/usr/bin/python3
# Writes fills.fodt in the given folder: a paragraph with two rectangles placed on the page, 6 by
# 4 cm, 3 cm from the top, without lines: the first (2 cm from the left) filled with a picture of
# two columns, green (#00c800) on the left and magenta on the right, stretched over it; the second
# (10 cm from the left) with a radial shade, blue in its middle and red at its edge. Below them
# (12 cm from the left and the top) that picture itself, 6 by 4 cm, with a navy shadow half opaque, 3 mm right
# and down.
import base64
import struct
import sys
import zlib


def png(rows):
    raw = b''.join(b'\x00' + bytes(r) for r in rows)

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    header = struct.pack('>IIBBBBB', len(rows[0]) // 3, len(rows), 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


picture = base64.b64encode(png([[0, 200, 0, 255, 0, 255]] * 2)).decode()
folder = sys.argv[1]
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"')
place = ('draw:stroke="none" style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="page" '
         'style:vertical-pos="from-top" style:vertical-rel="page"')
with open(folder + "/fills.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles>
<draw:fill-image draw:name="Columns"><office:binary-data>{picture}</office:binary-data></draw:fill-image>
<draw:gradient draw:name="Radial" draw:style="radial" draw:cx="50%" draw:cy="50%" draw:start-color="#ff0000"
 draw:end-color="#0000ff" draw:start-intensity="100%" draw:end-intensity="100%" draw:angle="0" draw:border="0%"/>
</office:styles>
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="bitmap"
 draw:fill-image-name="Columns" style:repeat="stretch" {place}/></style:style>
<style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:fill="gradient"
 draw:fill-gradient-name="Radial" {place}/></style:style>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties draw:shadow="visible"
 draw:shadow-color="#000080" draw:shadow-offset-x="0.3cm" draw:shadow-offset-y="0.3cm" draw:shadow-opacity="50%"
 style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="page" style:vertical-pos="from-top"
 style:vertical-rel="page"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>Fills.<draw:rect draw:style-name="gr1" text:anchor-type="paragraph" svg:x="2cm" svg:y="3cm" svg:width="6cm"
 svg:height="4cm"/><draw:rect draw:style-name="gr2" text:anchor-type="paragraph" svg:x="10cm" svg:y="3cm"
 svg:width="6cm" svg:height="4cm"/><draw:frame draw:style-name="fr1" text:anchor-type="paragraph" svg:x="12cm"
 svg:y="12cm" svg:width="6cm" svg:height="4cm"><draw:image><office:binary-data>{picture}</office:binary-data>
</draw:image></draw:frame></text:p>
</office:text></office:body></office:document>
''')
