#!/usr/bin/python3
"""Writes a workbook with openpyxl holding a PNG picture made with PIL, anchored at B2.

Usage: make_xlsx.py <work dir>
Prints the .xlsx path; exits 0 on success, 2 when python3-openpyxl or python3-pil is missing."""
import os
import sys

try:
    import openpyxl
    from openpyxl.drawing.image import Image as Picture
    from PIL import Image
except ImportError as e:
    print(f"a peer is missing: {e}")
    sys.exit(2)


def main():
    work = os.path.abspath(sys.argv[1])
    os.makedirs(work, exist_ok=True)
    png = os.path.join(work, "a.png")
    img = Image.new("RGB", (40, 30), (40, 160, 40))
    for x in range(40):
        img.putpixel((x, x % 30), (255, 0, 0))
    img.save(png)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = "picture"
    ws.add_image(Picture(png), "B2")
    out = os.path.join(work, "picture.xlsx")
    wb.save(out)
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
