#!/usr/bin/python3
"""Writes the VML the reader-writer must carry from its peers: a flat ODF text document with
drawings (presets with adjust values, an ellipse, a turned and flipped shape, a dashed line with
arrows, gradient and solid fills, a shadow, a text frame) converted by LibreOffice to .docx, whose
shapes carry VML fallbacks (kept alone in a copy, as older writers give them); and a workbook with comments from openpyxl, whose comment part is a
legacy VML drawing.

Usage: make_vml.py <work dir>
Prints the two paths; exits 0 on success, 2 when LibreOffice or openpyxl is missing, 1 otherwise."""
import os
import re
import subprocess
import sys
import zipfile

FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles>
 <draw:gradient draw:name="g1" draw:style="linear" draw:start-color="#ff0000" draw:end-color="#0000ff" draw:angle="900" draw:border="0%"/>
 <draw:stroke-dash draw:name="d1" draw:style="rect" draw:dots1="1" draw:dots1-length="0.2cm" draw:distance="0.1cm"/>
 <draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" svg:d="M10 0l-10 30h20z"/>
</office:styles>
<office:automatic-styles>
 <style:style style:name="solid" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#4f81bd" svg:stroke-color="#000000" svg:stroke-width="0.05cm" style:wrap="none" text:anchor-type="paragraph"/></style:style>
 <style:style style:name="grad" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="g1" draw:stroke="none" style:wrap="none" text:anchor-type="paragraph"/></style:style>
 <style:style style:name="shadow" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ffc000" svg:stroke-color="#7f6000" draw:shadow="visible" draw:shadow-offset-x="0.2cm" draw:shadow-offset-y="0.2cm" draw:shadow-color="#808080" style:wrap="none" text:anchor-type="paragraph"/></style:style>
 <style:style style:name="frame" style:family="graphic"><style:graphic-properties fo:background-color="#ddeeff" fo:border="0.06pt solid #000000" style:wrap="none" text:anchor-type="paragraph"/></style:style>
 <style:style style:name="line" style:family="graphic"><style:graphic-properties draw:stroke="dash" draw:stroke-dash="d1" svg:stroke-color="#c00000" svg:stroke-width="0.08cm" draw:marker-start="Arrow" draw:marker-start-width="0.3cm" draw:marker-end="Arrow" draw:marker-end-width="0.3cm" style:wrap="none" text:anchor-type="paragraph"/></style:style>
</office:automatic-styles>
<office:body><office:text>
 <text:p>Drawings<draw:custom-shape draw:style-name="solid" draw:name="roundRect" svg:x="1cm" svg:y="1cm" svg:width="5cm" svg:height="3cm" draw:z-index="0"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="round-rectangle" draw:modifiers="5400"/></draw:custom-shape><draw:custom-shape draw:style-name="grad" draw:name="arrow" svg:x="7cm" svg:y="1cm" svg:width="5cm" svg:height="3cm" draw:z-index="1"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="right-arrow" draw:modifiers="12000 6000"/></draw:custom-shape><draw:custom-shape draw:style-name="shadow" draw:name="oval" svg:x="13cm" svg:y="1cm" svg:width="4cm" svg:height="3cm" draw:z-index="2"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="ellipse"/></draw:custom-shape><draw:custom-shape draw:style-name="solid" draw:name="turned" draw:transform="rotate (-0.523598775598299) translate (1cm 6cm)" svg:width="4cm" svg:height="3cm" draw:z-index="3"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="hexagon" draw:modifiers="5400" draw:mirror-horizontal="true"/></draw:custom-shape><draw:line draw:style-name="line" draw:name="dashed" svg:x1="8cm" svg:y1="6cm" svg:x2="14cm" svg:y2="9cm" draw:z-index="4"/><draw:frame draw:style-name="frame" draw:name="box" svg:x="1cm" svg:y="11cm" svg:width="6cm" svg:height="2cm" draw:z-index="5"><draw:text-box><text:p>Boxed words</text:p></draw:text-box></draw:frame></text:p>
</office:text></office:body></office:document>
"""


def main():
    work = os.path.abspath(sys.argv[1])
    if not os.path.exists("/usr/bin/soffice"):
        print("/usr/bin/soffice is missing")
        return 2
    try:
        import openpyxl
        from openpyxl.comments import Comment
    except ImportError as e:
        print(f"a peer is missing: {e}")
        return 2
    os.makedirs(work, exist_ok=True)
    src = os.path.join(work, "drawings.fodt")
    with open(src, "w", encoding="utf-8") as f:
        f.write(FODT)
    env = dict(os.environ, HOME=work)
    subprocess.run(["/usr/bin/soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{work}/lo",
                    "--convert-to", "docx:MS Word 2007 XML", "--outdir", work, src], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    docx = os.path.join(work, "drawings.docx")
    if not os.path.exists(docx):
        print("LibreOffice made no .docx")
        return 1
    # The copy holds each drawing in its VML form only.
    block = re.compile(r"<mc:AlternateContent[^>]*><mc:Choice [^>]*>.*?</mc:Choice>"
                       r"<mc:Fallback>(.*?)</mc:Fallback></mc:AlternateContent>", re.S)
    vml = os.path.join(work, "drawings-vml.docx")
    with zipfile.ZipFile(docx) as src, zipfile.ZipFile(vml, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "word/document.xml":
                text, n = block.subn(r"\1", data.decode("utf-8"))
                if n == 0:
                    print("LibreOffice wrote no VML fallbacks")
                    return 1
                data = text.encode("utf-8")
            dst.writestr(item, data)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["B2"] = "noted"
    ws["B2"].comment = Comment("First note", "dgxio", width=150, height=80)
    ws["D5"].comment = Comment("Second note", "dgxio")
    xlsx = os.path.join(work, "comments.xlsx")
    wb.save(xlsx)
    print(vml)
    print(xlsx)
    return 0


if __name__ == "__main__":
    sys.exit(main())
