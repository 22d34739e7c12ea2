#!/usr/bin/python3
# Copies a .docx (argv[1]) to argv[2] with each markup-compatibility block that offers newer
# shape markup (wps, wpg) replaced by that choice alone: the file then gives its drawings only
# in the newer form, as some writers do.
import re
import sys
import zipfile

block = re.compile(r'<mc:AlternateContent[^>]*><mc:Choice Requires="wp[sg]">(.*?)</mc:Choice>'
                   r'<mc:Fallback>.*?</mc:Fallback></mc:AlternateContent>', re.S)
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as dst:
    replaced = 0
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "word/document.xml":
            text, replaced = block.subn(r"\1", data.decode("utf-8"))
            data = text.encode("utf-8")
        dst.writestr(item, data)
sys.exit(0 if replaced else 1)
