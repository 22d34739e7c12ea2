#!/usr/bin/python3
"""Puts one VML shape of each shapetype into a .docx, has LibreOffice render it to PDF, and
checks that each shape draws something inside its box.

Usage: render_docx.py <file of shapetype elements, one a line> <work dir>
Prints one line per shape type that draws nothing; exits 0 when every shape drew, 2 when a peer
is missing, 1 otherwise."""
import os
import re
import subprocess
import sys
import zipfile

try:
    from PIL import Image
except ImportError:
    print("python3-pil is missing")
    sys.exit(2)

COLS, PITCH, BOX, LEFT, TOP = 10, 50, 36, 40, 40  # points

CT = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>"""
RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""


def main():
    lines = [l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l.strip()]
    work = os.path.abspath(sys.argv[2])
    for tool in ("/usr/bin/soffice", "/usr/bin/pdftoppm"):
        if not os.path.exists(tool):
            print(f"{tool} is missing")
            return 2
    boxes, runs = {}, []
    for i, st in enumerate(lines):
        spt = int(re.search(r'id="_x0000_t(\d+)"', st).group(1))
        x, y = LEFT + (i % COLS) * PITCH, TOP + (i // COLS) * PITCH
        boxes[spt] = (x, y)
        shape = (f'<v:shape id="s{spt}" type="#_x0000_t{spt}" fillcolor="#4060c0" strokecolor="black" '
                 f'style="position:absolute;margin-left:{x}pt;margin-top:{y}pt;width:{BOX}pt;height:{BOX}pt;'
                 f'z-index:{i + 1};mso-position-horizontal-relative:page;mso-position-vertical-relative:page"/>')
        runs.append(f"<w:r><w:pict>{st}{shape}</w:pict></w:r>")
    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
           'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office">'
           f'<w:body><w:p>{"".join(runs)}</w:p><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
           '<w:pgMar w:top="720" w:right="720" w:bottom="720" w:left="720" w:header="0" w:footer="0" w:gutter="0"/>'
           '</w:sectPr></w:body></w:document>')
    path = os.path.join(work, "shapes.docx")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CT)
        z.writestr("_rels/.rels", RELS)
        z.writestr("word/document.xml", doc)
    env = dict(os.environ, HOME=work)
    subprocess.run(["/usr/bin/soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{work}/lo",
                    "--convert-to", "pdf", "--outdir", work, path], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    subprocess.run(["/usr/bin/pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-png",
                    os.path.join(work, "shapes.pdf"), os.path.join(work, "page")], check=True)
    page = [f for f in os.listdir(work) if f.startswith("page") and f.endswith(".png")]
    img = Image.open(os.path.join(work, sorted(page)[0])).convert("L")
    empty = []
    for spt, (x, y) in sorted(boxes.items()):
        region = img.crop((x - 2, y - 2, x + BOX + 3, y + BOX + 3))
        if not any(p < 160 for p in region.getdata()):
            empty.append(spt)
            print(f"spt {spt} draws nothing in its box")
    print(f"{len(boxes) - len(empty)} of {len(boxes)} shapes drew")
    return 1 if empty else 0


if __name__ == "__main__":
    sys.exit(main())
