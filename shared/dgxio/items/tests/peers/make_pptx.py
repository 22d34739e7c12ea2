#!/usr/bin/python3
"""Writes a flat ODF presentation with the drawings the reader-writer must carry (presets with
adjust values, a custom path, a turned and flipped shape, solid, gradient and hatch fills, a
dashed line with arrows, a text box of mixed formats) and has LibreOffice convert it to .pptx.

Usage: make_pptx.py <work dir>
Prints the .pptx path; exits 0 on success, 2 when LibreOffice is missing, 1 otherwise."""
import os
import subprocess
import sys

FODP = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles>
 <draw:gradient draw:name="g1" draw:style="linear" draw:start-color="#ff0000" draw:end-color="#0000ff" draw:angle="900" draw:border="0%"/>
 <draw:gradient draw:name="g2" draw:style="radial" draw:start-color="#ffff00" draw:end-color="#008000" draw:cx="50%" draw:cy="50%" draw:border="0%"/>
 <draw:hatch draw:name="h1" draw:style="single" draw:color="#000080" draw:distance="0.1cm" draw:rotation="450"/>
 <draw:stroke-dash draw:name="d1" draw:style="rect" draw:dots1="1" draw:dots1-length="0.2cm" draw:distance="0.1cm"/>
 <draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" svg:d="M10 0l-10 30h20z"/>
</office:styles>
<office:automatic-styles>
 <style:style style:name="solid" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#4f81bd" svg:stroke-color="#000000" svg:stroke-width="0.05cm"/></style:style>
 <style:style style:name="grad" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="g1" draw:stroke="none"/></style:style>
 <style:style style:name="radial" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="g2" draw:stroke="none"/></style:style>
 <style:style style:name="hatch" style:family="graphic"><style:graphic-properties draw:fill="hatch" draw:fill-hatch-name="h1" draw:fill-color="#ffffff"/></style:style>
 <style:style style:name="line" style:family="graphic"><style:graphic-properties draw:stroke="dash" draw:stroke-dash="d1" svg:stroke-color="#c00000" svg:stroke-width="0.08cm" draw:marker-start="Arrow" draw:marker-start-width="0.3cm" draw:marker-end="Arrow" draw:marker-end-width="0.3cm"/></style:style>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-size="24pt" fo:color="#ff0000" style:font-name="DejaVu Sans"/></style:style>
 <style:style style:name="T2" style:family="text"><style:text-properties fo:font-size="12pt" fo:color="#008000"/></style:style>
 <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
</office:automatic-styles>
<office:body><office:presentation><draw:page draw:name="one">
 <draw:custom-shape draw:style-name="solid" draw:name="roundRect" svg:x="1cm" svg:y="1cm" svg:width="5cm" svg:height="3cm"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="round-rectangle" draw:modifiers="5400"/></draw:custom-shape>
 <draw:custom-shape draw:style-name="grad" draw:name="arrow" svg:x="7cm" svg:y="1cm" svg:width="5cm" svg:height="3cm"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="right-arrow" draw:modifiers="12000 6000"/></draw:custom-shape>
 <draw:custom-shape draw:style-name="radial" draw:name="free" svg:x="13cm" svg:y="1cm" svg:width="5cm" svg:height="3cm"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="non-primitive" draw:enhanced-path="M 0 21600 L 10800 0 21600 21600 C 15000 15000 6000 15000 0 21600 Z N"/></draw:custom-shape>
 <draw:custom-shape draw:style-name="hatch" draw:name="turned" draw:transform="rotate (-0.523598775598299) translate (1cm 6cm)" svg:width="4cm" svg:height="3cm"><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="hexagon" draw:modifiers="5400" draw:mirror-horizontal="true"/></draw:custom-shape>
 <draw:line draw:style-name="line" draw:name="dashed" svg:x1="8cm" svg:y1="6cm" svg:x2="14cm" svg:y2="9cm"/>
 <draw:frame draw:style-name="solid" draw:name="text" svg:x="1cm" svg:y="11cm" svg:width="10cm" svg:height="4cm"><draw:text-box>
  <text:p text:style-name="P1">Plain <text:span text:style-name="T1">big red</text:span> and <text:span text:style-name="T2">small green</text:span></text:p>
  <text:p>Second line</text:p>
 </draw:text-box></draw:frame>
</draw:page></office:presentation></office:body></office:document>
"""


def main():
    work = os.path.abspath(sys.argv[1])
    if not os.path.exists("/usr/bin/soffice"):
        print("/usr/bin/soffice is missing")
        return 2
    os.makedirs(work, exist_ok=True)
    src = os.path.join(work, "drawings.fodp")
    with open(src, "w", encoding="utf-8") as f:
        f.write(FODP)
    env = dict(os.environ, HOME=work)
    subprocess.run(["/usr/bin/soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{work}/lo",
                    "--convert-to", "pptx", "--outdir", work, src], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    out = os.path.join(work, "drawings.pptx")
    if not os.path.exists(out):
        print("LibreOffice made no .pptx")
        return 1
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
