#!/usr/bin/python3
"""Prints the summary and document-summary fields of a compound file as python3-olefile's
metadata reader gets them: one "name<TAB>value" line each, for the fields the file has.

Strings are decoded with the stream's code page; dates print as "YYYY-MM-DD HH:MM:SS" (UTC);
the thumbnail prints as its length in bytes.
"""
import datetime
import sys

import olefile


def text(value, codepage):
    if isinstance(value, bytes):
        cp = (codepage or 1252) & 0xFFFF
        name = {65001: "utf-8", 1200: "utf-16-le", 1252: "cp1252"}.get(cp, "cp%d" % cp)
        value = value.decode(name, "replace").rstrip("\0")
    return value


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    meta = ole.get_metadata()
    for name in meta.SUMMARY_ATTRIBS + meta.DOCSUM_ATTRIBS:
        value = getattr(meta, name, None)
        if value is None:
            continue
        if name == "thumbnail":
            value = len(value)
        elif isinstance(value, datetime.datetime):
            value = value.strftime("%Y-%m-%d %H:%M:%S")
        elif isinstance(value, bytes):
            cp = meta.codepage_doc if name in meta.DOCSUM_ATTRIBS else meta.codepage
            value = text(value, cp)
        elif isinstance(value, (list, tuple)):
            continue
        print("%s\t%s" % (name, str(value).replace("\n", "\\n").replace("\t", "\\t")))


if __name__ == "__main__":
    main()
