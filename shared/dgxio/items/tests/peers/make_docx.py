#!/usr/bin/python3
"""Writes a .docx with python-docx holding a PNG and a JPEG picture made with PIL.

Usage: make_docx.py <work dir>
Prints the .docx path; exits 0 on success, 2 when python3-docx or python3-pil is missing."""
import os
import sys

try:
    import docx
    from docx.shared import Pt
    from PIL import Image
except ImportError as e:
    print(f"a peer is missing: {e}")
    sys.exit(2)


def main():
    work = os.path.abspath(sys.argv[1])
    os.makedirs(work, exist_ok=True)
    png, jpg = os.path.join(work, "a.png"), os.path.join(work, "b.jpg")
    img = Image.new("RGB", (40, 30), (200, 40, 40))
    for x in range(40):
        img.putpixel((x, x % 30), (0, 0, 255))
    img.save(png)
    img.save(jpg, quality=90)
    d = docx.Document()
    d.add_paragraph("Pictures")
    d.add_picture(png, width=Pt(120))
    d.add_picture(jpg, width=Pt(60))
    out = os.path.join(work, "pictures.docx")
    d.save(out)
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
