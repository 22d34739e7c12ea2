#!/usr/bin/python3
# Writes hatches.fodt in the given folder: a paragraph with three rectangles placed on the page,
# 5 by 4 cm, 3 cm from the top and 1, 7 and 13 cm from the left, without lines, each hatched on
# yellow: red vertical lines, blue crossed lines, green lines at 45 degrees (1 mm apart).
# LibreOffice saves hatches as the newer markup's pattern fills (vert, lgGrid, wdUpDiag).
import sys

ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"')
hatches = [("V", "single", "#ff0000", 900), ("X", "double", "#0000ff", 0), ("D", "single", "#008000", 450)]
styles = "".join(f'<draw:hatch draw:name="{n}" draw:style="{s}" draw:color="{c}" draw:distance="0.1cm" '
                 f'draw:rotation="{r}"/>' for n, s, c, r in hatches)
graphics = "".join(f'<style:style style:name="gr{i}" style:family="graphic"><style:graphic-properties draw:fill="hatch" '
                   f'draw:fill-hatch-name="{n}" draw:fill-hatch-solid="true" draw:fill-color="#ffff00" '
                   'draw:stroke="none" style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="page" '
                   'style:vertical-pos="from-top" style:vertical-rel="page"/></style:style>'
                   for i, (n, _, _, _) in enumerate(hatches))
shapes = "".join(f'<draw:rect draw:style-name="gr{i}" text:anchor-type="paragraph" svg:x="{1 + 6 * i}cm" svg:y="3cm" '
                 'svg:width="5cm" svg:height="4cm"/>' for i in range(len(hatches)))
with open(sys.argv[1] + "/hatches.fodt", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {ns} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles>{styles}</office:styles>
<office:automatic-styles>{graphics}</office:automatic-styles>
<office:body><office:text><text:p>Hatches.{shapes}</text:p></office:text></office:body></office:document>
''')
