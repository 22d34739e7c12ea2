#!/usr/bin/python3
"""Loads a document made of one document part with python3-docx, reads every paragraph's text, then
saves it (the best of three), and prints the rates and the peak memory, for comparison with bench_document_io (which
runs this script on its own part)."""
import os
import resource
import sys
import tempfile
import time
import zipfile

import docx

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>"""


def main():
    part = open(sys.argv[1], "rb").read()
    mb = len(part) / 1048576.0
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.docx")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", CONTENT_TYPES)
            z.writestr("_rels/.rels", ROOT_RELS)
            z.writestr("word/document.xml", part)

        start = time.perf_counter()
        d = docx.Document(path)
        chars = sum(len(p.text) for p in d.paragraphs)
        elapsed = time.perf_counter() - start
        print("python-docx: loaded %d paragraphs, %d tables, %d characters (part %.1f MB) in %.2f s: %.1f MB/s"
              % (len(d.paragraphs), len(d.tables), chars, mb, elapsed, mb / elapsed))

        # The best of three saves, as the benchmark takes three rounds.
        times = []
        for _ in range(3):
            start = time.perf_counter()
            d.save(os.path.join(folder, "out.docx"))
            times.append(time.perf_counter() - start)
        elapsed = min(times)
        print("python-docx: saved the document in %.3f s: %.1f MB/s of document part" % (elapsed, mb / elapsed))
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print("python-docx: peak memory %.0f MB" % peak)


main()
