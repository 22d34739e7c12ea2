#!/usr/bin/python3
"""Copies a .docx (argv[1]) to argv[2] with the VML shapes of its w:pict elements, in document
order, replaced by the elements of argv[3] (one element a line; "-" keeps the shape); shapetypes
stay.

Exits 0 on success, 1 when the counts differ."""
import re
import sys
import zipfile

shape = re.compile(r"<v:(shape|rect|roundrect|oval|line|arc)\b.*?</v:\1>", re.S)


def main():
    with open(sys.argv[3], encoding="utf-8") as f:
        ours = [line for line in f.read().split("\n") if line]
    with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "word/document.xml":
                text = data.decode("utf-8")
                found = shape.findall(text)
                if len(found) != len(ours):
                    print(f"{len(found)} shapes in the document, {len(ours)} given")
                    return 1
                it = iter(ours)
                text = shape.sub(lambda m: (lambda ours: m.group(0) if ours == "-" else ours)(next(it)), text)
                data = text.encode("utf-8")
            dst.writestr(item, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
