#!/usr/bin/python3
"""Test of the round trip (tools/fidelity.sh --round-trip) on files made here, without the corpus:
a .docx with a picture, a hyperlink and a table, an .xlsx with a scatter chart and a hyperlink, a
presentation of the model's own save, the stress documents (tools/stress_docs.py: .docx, .xlsx,
.rtf, .html, .txt, .csv) and a .docx cut short.

  1. With the programs' own save tools every file but the cut one is saved; the cut one is listed
     as not opened; every row has its figures, the summary a line per format and one of all.
  2. With save tools that lose on purpose (the real tool, then a picture's relationship, a
     hyperlink's relationship and a word taken out of the .docx, and the scatter chart's X axis
     turned into a category axis in the .xlsx) the check finds each loss, names its kind, and puts
     those files first.

  /usr/bin/python3 tools/fidelity-roundtrip-test.py <bin folder> [memory cap in MB]
Exit status 0 passed (or skipped: "SKIP: ..."), 1 failed.
"""

import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import stress_docs  # noqa: E402

W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
     'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
     'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
     'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def linked_docx(path):
    """A document of two paragraphs, a table, a picture and a hyperlink."""
    pic = ('<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="Picture 1"/>'
           '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
           '<pic:nvPicPr><pic:cNvPr id="1" name="red.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>'
           '<a:blip r:embed="rIdPic"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>'
           '<a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>'
           '</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>')
    cell = lambda t: '<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:tc>' % t
    body = ('<w:p><w:r><w:t>Roundtrip opening paragraph with several words</w:t></w:r></w:p>'
            '<w:p><w:r><w:t xml:space="preserve">See the </w:t></w:r><w:hyperlink r:id="rIdLink"><w:r>'
            '<w:t>linkword</w:t></w:r></w:hyperlink><w:r><w:t xml:space="preserve"> page and a picture </w:t></w:r>'
            + pic + '</w:p>'
            '<w:tbl><w:tblPr><w:tblW w:w="6000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="3000"/>'
            '<w:gridCol w:w="3000"/></w:tblGrid><w:tr>' + cell("cellone") + cell("celltwo") + '</w:tr></w:tbl>'
            '<w:p><w:r><w:t>Roundtrip closing paragraph</w:t></w:r></w:p>'
            '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" '
            'w:left="1134" w:header="567" w:footer="567" w:gutter="0"/></w:sectPr>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.'
                   'wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="word/document.xml"/></Relationships>' % REL)
        z.writestr("word/_rels/document.xml.rels", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rIdPic" Type="%s/image" Target="media/red.png"/>'
                   '<Relationship Id="rIdLink" Type="%s/hyperlink" Target="http://example.com/page" '
                   'TargetMode="External"/></Relationships>' % (REL, REL))
        z.writestr("word/media/red.png", stress_docs.png(8, 8, (200, 20, 20)))
        z.writestr("word/document.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<w:document %s><w:body>%s</w:body></w:document>' % (W, body))


def scatter_xlsx(path):
    import openpyxl
    from openpyxl.chart import Reference, ScatterChart, Series
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Points"
    ws.append(["Xvalue", "Yvalue"])
    for x, y in ((1, 3), (2.5, 4), (7, 9)):
        ws.append([x, y])
    ws["D1"] = "sheetlink"
    ws["D1"].hyperlink = "http://example.com/sheet"
    chart = ScatterChart()
    chart.title = "Scatterchart title"
    s = Series(Reference(ws, min_col=2, min_row=2, max_row=4), Reference(ws, min_col=1, min_row=2, max_row=4),
               title="Pointseries")
    chart.series.append(s)
    ws.add_chart(chart, "F2")
    wb.save(path)


LOSSY = r'''#!/usr/bin/python3
# A save that loses on purpose: the real tool, then the damage its file's format gets.
import os, re, subprocess, sys, zipfile
real, args = sys.argv[1], sys.argv[2:]
code = subprocess.call([real] + args)
target = args[1] if len(args) > 1 and not args[1].startswith("--") else args[0]
if code or not os.path.basename(target).startswith("lossy-"):
    sys.exit(code)
with zipfile.ZipFile(target) as z:
    parts = {i.filename: z.read(i) for i in z.infolist()}
for name in list(parts):
    text = parts[name].decode("utf-8", "replace")
    if name.startswith("word/") and name.endswith(".rels"):
        # the document's picture's and hyperlink's relationships dropped (the workbook's hyperlink
        # keeps its own: a dangling one would make openpyxl refuse the file before its chart)
        text = re.sub(r'<Relationship [^>]*Type="[^"]*/(image|hyperlink)"[^>]*/>', "", text, count=2)
    elif name == "word/document.xml":
        text = text.replace("opening", "", 1)
    elif name.startswith("xl/charts/chart"):
        # the scatter chart's X axis as a category axis
        text = re.sub(r"<c:valAx>(.*?)</c:valAx>", r"<c:catAx>\1</c:catAx>", text, count=1, flags=re.S)
    parts[name] = text.encode("utf-8") if not name.endswith(".png") else parts[name]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
'''


def run_harness(bin_dir, files, out, memory):
    cmd = ["/usr/bin/python3", os.path.join(TOOLS, "fidelity.py"), "--round-trip", "--bin", bin_dir, "--out", out,
           "-j", "2", "--timeout", "120", "--memory", str(memory), "--no-cache"] + files
    r = subprocess.run(cmd, capture_output=True, timeout=1800)
    check(r.returncode == 0, "the harness ended with %d: %s" % (r.returncode, r.stderr.decode()[-800:]))
    rows = {}
    if os.path.exists(os.path.join(out, "roundtrip.tsv")):
        with open(os.path.join(out, "roundtrip.tsv"), encoding="utf-8") as f:
            rows = {r["file"]: r for r in csv.DictReader(f, delimiter="\t")}
    report = open(os.path.join(out, "roundtrip-report.txt"), encoding="utf-8").read() \
        if os.path.exists(os.path.join(out, "roundtrip-report.txt")) else ""
    return rows, report


def check_left_out_kinds():
    """What the open said it left out sets aside those kinds alone: its defined names, or all."""
    import fidelity_roundtrip
    done = '"b.xls" is incomplete: what could not be read or shown of the file was left out of it.'
    names = ("b.xls holds 2 defined names the workbook has no place for, of no cell area it can keep (a deleted "
             "sheet's, #REF!, a formula, a constant, a macro's, or a second name of one spelling); they were not "
             "opened: a, b.")
    rows = "The file holds rows past the last row of a sheet (65,536); 3 rows were not opened."
    for stderr, kinds in [("", None), (names, None), (names + "\n" + done, {"defined names"}),
                          (rows + "\n" + done, "all"), (names + "\n" + rows + "\n" + done, "all")]:
        got = fidelity_roundtrip.left_out_kinds(stderr)
        check(got == kinds, "left out %r: %r, not %r" % (stderr[:40], got, kinds))
    # Nothing printed (a workbook of names alone): the save tool's report of the names holds.
    check(fidelity_roundtrip.left_out_kinds("", names) == {"defined names"}, "the save tool's report of names")
    check(fidelity_roundtrip.left_out_kinds("", rows) is None, "the save tool's other reports")


def check_item_notes():
    """A note of KIND=ITEM sets aside that kind's matching items alone; the kind's others count."""
    import fidelity_roundtrip
    row = {"file": "a.docx", "words_file_lost": 0, "words_print_lost": 0,
           "_lost": {"notes": ["endnote", "footnote", "endnote"], "links": ["mailMergeSource -> file:///x (External)"]}}
    fidelity_roundtrip.apply_notes([row], [("*.docx", {"notes=endnote", "links=mailMergeSource *"}, "why")])
    check(row["_lost"] == {"notes": ["footnote"]}, "item notes left %r" % row["_lost"])
    check(row["parts_lost"] == "notes: footnote", "item notes: parts lost %r" % row["parts_lost"])
    check("notes: endnote x2" in row["parts_noted"] and "mailMergeSource" in row["parts_noted"],
          "item notes: set aside %r" % row["parts_noted"])
    other = {"file": "b.docx", "words_file_lost": 0, "words_print_lost": 0, "_lost": {"notes": ["footnote"]}}
    fidelity_roundtrip.apply_notes([other], [("*.docx", {"notes=endnote"}, "why")])
    check(other["parts_lost"] == "notes: footnote" and not other["note"], "a note naming no lost item set aside %r" % other)


def check_biff_names():
    """A NAME record's name is read as its version writes it: BIFF5 has no option byte before it."""
    import struct
    import fidelity_parts

    def name(flags, chars, sheet, text):
        return struct.pack("<HBBHHH", flags, 0, len(chars), 0, 0, sheet) + b"\0\0\0\0" + text

    cases = [(name(0x20, "x", 1, b"\x06"), True, "builtin-6@0"),
             (name(0x20, "x", 1, b"\x00\x06"), False, "builtin-6@0"),
             (name(0, "Test", 0, b"Test"), True, "test"),
             (name(0, "Test", 0, b"\x00Test"), False, "test"),
             (name(0, "Ab", 2, b"\x01A\x00b\x00"), False, "ab@1")]
    for body, biff5, want in cases:
        got = fidelity_parts._biff_name(body + b"\x01\x00", biff5)
        check(got == want, "a %s NAME record counts as %r, not %r" % ("BIFF5" if biff5 else "BIFF8", want, got))


def check_story_words():
    """A word ends with its story: a text box anchored after a paragraph's last word does not join it."""
    import argparse
    import collections
    import fidelity_roundtrip
    work = tempfile.mkdtemp(prefix="qv-roundtrip-words-")
    try:
        box = ('<w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml" style="width:72pt;height:36pt">'
               '<v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent></v:textbox>'
               '</v:shape></w:pict></w:r>')
        words = '<w:r><w:t>anchoring</w:t></w:r>'
        for name, inner in (("first.docx", box + words), ("last.docx", words + box)):
            path = os.path.join(work, name)
            with zipfile.ZipFile(path, "w") as z:
                z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                           'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
                z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                           'relationships"><Relationship Id="rId1" Type="%s/officeDocument" Target="word/document.xml"/>'
                           '</Relationships>' % REL)
                z.writestr("word/document.xml", '<w:document %s><w:body><w:p>%s</w:p></w:body></w:document>' % (W, inner))
            got, why = fidelity_roundtrip.file_words(argparse.Namespace(timeout=60), path)
            check(got == collections.Counter({"anchoring": 1, "boxed": 1}), "%s: words %r %s" % (name, got, why))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    check_story_words()
    check_left_out_kinds()
    check_item_notes()
    check_biff_names()
    if failures:
        return 1
    bin_dir = os.path.abspath(sys.argv[1])
    memory = int(sys.argv[2]) if len(sys.argv) > 2 else 8192
    for tool in ("/usr/bin/soffice", "/usr/bin/pdftotext", "/usr/bin/pdftoppm", "/usr/bin/pdfinfo"):
        if not os.access(tool, os.X_OK):
            print("SKIP: %s is missing: the round trip cannot run" % tool)
            return 0
    try:
        import PIL  # noqa: F401
        import openpyxl  # noqa: F401
        import docx  # noqa: F401
    except ImportError as e:
        print("SKIP: %s: the round trip's peers are missing" % e)
        return 0
    for p in ("qvwrite", "qvcalc", "qvshow"):
        if not os.access(os.path.join(bin_dir, p + "_save_back"), os.X_OK):
            print("SKIP: %s_save_back is not built in %s" % (p, bin_dir))
            return 0
    work = tempfile.mkdtemp(prefix="qv-roundtrip-test-")
    try:
        src = os.path.join(work, "src")
        os.makedirs(src)
        stress_docs.docx_cases(src)
        stress_docs.text_cases(src)
        # the tall workbooks take long to print twice: the wide one stands for them
        import openpyxl
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = "Wide"
        for c in range(1, 40):
            ws.cell(row=1, column=c, value="widecol%d" % c)
        wb.save(os.path.join(src, "wide.xlsx"))
        linked_docx(os.path.join(src, "linked.docx"))
        scatter_xlsx(os.path.join(src, "scatter.xlsx"))
        code = subprocess.call([os.path.join(bin_dir, "qvshow_make_sample"), os.path.join(src, "deck.pptx"),
                                os.path.join(work, "deck.txt")], cwd=work, stdout=subprocess.DEVNULL,
                               env=dict(os.environ, QV_CONFIG_DIR=os.path.join(work, "sample-profile")))
        check(code == 0, "qvshow_make_sample wrote no presentation")
        with open(os.path.join(src, "linked.docx"), "rb") as f:
            whole = f.read()
        with open(os.path.join(src, "cut.docx"), "wb") as f:
            f.write(whole[:len(whole) // 2])
        files = sorted(os.path.join(src, n) for n in os.listdir(src) if not n.endswith(".png"))

        # 1. The programs' own saves.
        rows, report = run_harness(bin_dir, files, os.path.join(work, "own"), memory)
        formats = {os.path.splitext(f)[1].lstrip(".") for f in files}
        for fmt in formats:
            check(re.search(r"^%s\s+\d+" % fmt, report, re.M) is not None, "no summary line for %s" % fmt)
        check(re.search(r"^all\s+%d\s" % len(files), report, re.M) is not None, "no summary of all %d files" % len(files))
        check(rows.get("cut.docx", {}).get("status") == "not opened", "the cut .docx is not listed as not opened")
        check("Not opened by our program" in report and "cut.docx" in report.split("Not opened by our program")[-1],
              "the report does not list the cut .docx as not opened")
        for name, r in rows.items():
            if name == "cut.docx":
                continue
            check(r["status"] == "saved", "%s: %s (%s)" % (name, r["status"], r["reason"]))
            check(r["likeness"] != "" and 0 <= float(r["likeness"]) <= 1, "%s: likeness %r" % (name, r["likeness"]))
            check("LibreOffice" in r["peers"], "%s: LibreOffice was not asked" % name)
        for name in ("linked.docx", "scatter.xlsx"):
            r = rows.get(name, {})
            check(r.get("loss", "x") == "", "%s lost in our own save: %s %s" % (name, r.get("loss"), r.get("parts_lost")))
        check("charts 1" in rows.get("scatter.xlsx", {}).get("parts", ""), "the scatter chart is not counted")
        check("openpyxl" in rows.get("scatter.xlsx", {}).get("peers", ""), "openpyxl was not asked")
        check("python-docx" in rows.get("linked.docx", {}).get("peers", ""), "python-docx was not asked")

        # 2. Saves that lose on purpose.
        lossy_bin = os.path.join(work, "lossy-bin")
        os.makedirs(lossy_bin)
        for name in os.listdir(bin_dir):
            os.symlink(os.path.join(bin_dir, name), os.path.join(lossy_bin, name))
        for p in ("qvwrite", "qvcalc"):
            tool = os.path.join(lossy_bin, p + "_save_back")
            os.remove(tool)
            with open(tool, "w") as f:
                f.write(LOSSY.replace("real, args = sys.argv[1], sys.argv[2:]",
                                      "real, args = %r, sys.argv[1:]" % os.path.join(bin_dir, p + "_save_back")))
            os.chmod(tool, 0o755)
        lossy = []
        for name in ("linked.docx", "scatter.xlsx"):
            lossy.append(os.path.join(src, "lossy-" + name))
            shutil.copyfile(os.path.join(src, name), lossy[-1])
        rows, report = run_harness(lossy_bin, lossy + [os.path.join(src, "stress-plain.txt")],
                                   os.path.join(work, "lossy"), memory)
        d, x = rows.get("lossy-linked.docx", {}), rows.get("lossy-scatter.xlsx", {})
        check("parts lost" in d.get("loss", ""), "the dropped picture and link are not found: %r" % d.get("loss"))
        check("pictures" in d.get("parts_lost", "") and "hyperlink -> http://example.com/page" in d.get("parts_lost", ""),
              "the parts lost are not named: %r" % d.get("parts_lost"))
        check("words lost" in d.get("loss", "") and "opening" in d.get("missing_words", ""),
              "the word taken out is not found: %r %r" % (d.get("loss"), d.get("missing_words")))
        check("peer refuses" in x.get("loss", "") and "NumericAxis" in x.get("peers", ""),
              "openpyxl's refusal of a scatter chart on a category axis is not found: %r" % x.get("peers"))
        check("charts: scatterChart | valAx valAx" in x.get("parts_lost", ""),
              "the chart's axis kind is not found lost: %r" % x.get("parts_lost"))
        ranked = sorted(rows.values(), key=lambda r: int(r["rank"]))
        check([r["file"] for r in ranked][-1] == "stress-plain.txt", "the losing files are not ranked first")
        check(report.find("lossy-scatter.xlsx") < report.find("lossy-linked.docx") or
              report.find("peer refuses") < report.find("parts lost"), "worst first: a peer's refusal before lost parts")
    finally:
        if os.environ.get("QV_KEEP_ROUNDTRIP_TEST"):
            print("kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("round trip test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
