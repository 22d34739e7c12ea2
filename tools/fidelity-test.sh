#!/usr/bin/env bash
# Test of the fidelity harness (tools/fidelity.sh) on documents LibreOffice writes here: a
# two-page .docx, a workbook of two sheets whose second is active, a two-slide .pptx and a
# truncated .docx. Checks that every file gets a sane row (the program by extension, a reason for
# a failure, figures in range, LibreOffice's reference of the active sheet only, side-by-side
# pictures, worst first), that a second run reuses the reference cache, that the page likeness
# falls for a missing or moved block and hardly for a shifted page, that the word check
# (--words, tools/fidelity-words-test.py for its readers) names the words a print lacks, and that
# the round trip (--round-trip, tools/fidelity-roundtrip-test.py) finds what a save loses.
#
#   bash tools/fidelity-test.sh <bin folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: fidelity-test.sh <bin folder> [memory cap in MB]}" && pwd)
# A sanitizer build reserves terabytes of shadow address space: it runs without the cap (0).
memory=${2:-8192}

# The word check's readers and comparison, on files made there (no outside program needed), and
# the object check's beside it.
/usr/bin/python3 "$root/tools/fidelity-words-test.py" || exit 1
/usr/bin/python3 "$root/tools/fidelity-objects-test.py" || exit 1
# The damage mode's copies and verdicts on files made there; on the corpus when it is there.
/usr/bin/python3 "$root/tools/fidelity-damage-test.py" "$bin" "$memory" || exit 1
# The round trip on files made there (no corpus): our saves, and saves that lose on purpose.
/usr/bin/python3 "$root/tools/fidelity-roundtrip-test.py" "$bin" "$memory" || exit 1

for tool in /usr/bin/soffice /usr/bin/pdftoppm /usr/bin/pdftotext /usr/bin/pdfinfo /usr/bin/python3; do
  if [ ! -x "$tool" ]; then
    echo "SKIP: $tool is missing (libreoffice / poppler-utils): the harness cannot run"
    exit 0
  fi
done
if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  echo "SKIP: python3-pil is missing: the harness cannot compare pages"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-fidelity-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/docs" "$work/score"
cd "$work/src"

# The active-sheet copy of an .xls whose workbook stream's sectors break off (the stream reads
# short and cannot be written whole): the visibility bytes are written in their sectors, and so is
# the print area of the sheet it hides (LibreOffice prints a hidden sheet's print area); the
# active sheet's stays.
if /usr/bin/python3 -c 'import olefile' 2>/dev/null; then
  /usr/bin/python3 - "$root/tools" "$work/cut.xls" "$work/cut-active.xls" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import fidelity, olefile
src, dst = sys.argv[2], sys.argv[3]
def rec(rid, body):
    return struct.pack("<HH", rid, len(body)) + body
def sheet(name):
    return rec(0x85, struct.pack("<IBBBB", 4000, 0, 0, len(name), 0) + name.encode())
stream = rec(0x809, struct.pack("<HHIII", 0x600, 5, 0, 0, 0)) + sheet("One") + sheet("Two") + \
    rec(0x3D, struct.pack("<HHHHHHHHH", 0, 0, 0x3000, 0x2000, 0x38, 1, 0, 1, 500))
def print_area(sheet):    # the built-in name 6 of a sheet (1-based), 8-bit, no formula
    return rec(0x18, struct.pack("<HBBHHH4xBB", 0x20, 0, 1, 0, 0, sheet, 0, 6))
codes = [len(stream) + 4 + 15, len(stream) + 20 + 4 + 15]
stream += print_area(1) + print_area(2) + rec(0x0A, b"")
size = 10 * 512                       # big sectors 2..11; the chain ends after sector 5
stream += bytes(size - len(stream))
END, FREE = 0xFFFFFFFE, 0xFFFFFFFF
fat = [0xFFFFFFFD, END, 3, 4, 5, END] + [FREE] * 122
def entry(name, kind, child, start, length):
    n = (name + "\0").encode("utf-16-le")
    return n.ljust(64, b"\0") + struct.pack("<HBBIII", len(n), kind, 1, FREE, FREE, child) + \
        bytes(16 + 4 + 16) + struct.pack("<III", start, length, 0)
directory = entry("Root Entry", 5, 1, END, 0) + entry("Workbook", 2, FREE, 2, size)
directory = directory.ljust(512, b"\0")
header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + \
    bytes(6) + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, END, 0, END, 0) + struct.pack("<I", 0) + \
    struct.pack("<I", FREE) * 108
with open(src, "wb") as f:
    f.write(header + struct.pack("<128I", *fat) + directory + stream[:size])
active = fidelity.xls_active_only(src, dst)
data = olefile.OleFileIO(dst).openstream("Workbook").read()
states = [data[p] & 3 for p in (28, 43)]   # each BOUNDSHEET's state byte
names = [data[p] for p in codes]
if active != 1 or states != [1, 0] or names != [0, 6]:
    sys.exit("FAIL: the active-sheet copy of a stream read in part: active %r, states %r, print areas %r"
             % (active, states, names))
PY
else
  echo "SKIP (part): python3-olefile is missing: no active-sheet copy of a stream read in part"
fi

# The summary gives each mean twice: over every file LibreOffice prints, and with the files whose
# note says LibreOffice is wrong (the file wins) set aside, but not one whose note names a part of
# the gap as ours; two rows of one file's notes join.
/usr/bin/python3 - "$root/tools" "$work/notes.tsv" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import fidelity
with open(sys.argv[2], "w") as f:
    f.write("# comment\nb.docx\tLibreOffice prints the deletions\nb.docx\tand a smaller title\n"
            "c.docx\tLibreOffice prints the logicals as 0. Ours: a cut cell\n")
notes = fidelity.read_notes(sys.argv[2])
if notes != {"b.docx": "LibreOffice prints the deletions; and a smaller title",
             "c.docx": "LibreOffice prints the logicals as 0. Ours: a cut cell"}:
    sys.exit("FAIL: notes of one file: %r" % notes)
def row(name, words, like, ours, lo):
    return {"file": name, "status": "ok", "pages_lo": lo, "pages_ours": ours, "word_share": words,
            "likeness": like, "our_seconds": 1.0, "note": notes.get(name, "")}
summary = dict(fidelity.summarise([row("a.docx", 1.0, 0.9, 1, 1), row("b.docx", 0.5, 0.5, 1, 3),
                                   row("c.docx", 0.6, 0.8, 2, 2)]))
def value(prefix):
    found = [v for k, v in summary.items() if k.startswith(prefix)]
    if len(found) != 1:
        sys.exit("FAIL: no single summary row %r: %r" % (prefix, sorted(summary)))
    return float(found[0])
wanted = [("mean share of LibreOffice's words (files LibreOffice prints;", 0.7),
          ("mean share of LibreOffice's words (files with a note", 0.8),
          ("mean page likeness (files LibreOffice prints;", 0.7333),
          ("mean page likeness (files with a note", 0.85),
          ("share of files with page counts within 10% (of those", 0.6667),
          ("share of files with page counts within 10% (files with a note", 1.0)]
for prefix, expected in wanted:
    if abs(value(prefix) - expected) > 1e-9:
        sys.exit("FAIL: %s...: %r, expected %r" % (prefix, value(prefix), expected))
if not any("set aside: 1 of 3" in k for k in summary):
    sys.exit("FAIL: the summary does not say how many files it sets aside: %r" % sorted(summary))
PY

# write_text <name> <top margin> <extra body>: a flat text document of two pages.
write_text() {
  cat >"$1.fodt" <<FODT
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:page-layout style:name="PL"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="$2" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
  <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
  <style:style style:name="Right" style:family="paragraph"><style:paragraph-properties fo:margin-left="9cm"/></style:style>
  <style:style style:name="Big" style:family="paragraph"><style:text-properties fo:font-size="20pt" fo:font-weight="bold"/></style:style>
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#1F4E79" svg:stroke-color="#1F4E79"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PL"/></office:master-styles>
 <office:body><office:text>
  <text:p text:style-name="Big">Quarterly report of the northern region</text:p>
  <text:p>Sales grew in every month of the quarter, and the new office opened on time.</text:p>
  <text:p>The team hired four engineers and two designers; the budget held.</text:p>
  $3
  <text:p text:style-name="Break">Outlook</text:p>
  <text:p>Next quarter the region expects steady growth and a second office.</text:p>
 </office:text></office:body></office:document>
FODT
}
write_text report 2cm ""
# The same text 2 mm lower, and the same with a large filled block above the second paragraph.
write_text shifted 2.2cm ""
write_text block 2cm '<text:p><draw:rect text:anchor-type="as-char" svg:width="6cm" svg:height="6cm" draw:style-name="gr1"/></text:p>'
# The block 9 cm to the right.
write_text moved 2cm '<text:p text:style-name="Right"><draw:rect text:anchor-type="as-char" svg:width="6cm" svg:height="6cm" draw:style-name="gr1"/></text:p>'

cat >book.fods <<'FODS'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet>
  <table:table table:name="First">
   <table:table-row><table:table-cell><text:p>alpha</text:p></table:table-cell><table:table-cell><text:p>bravo</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>charlie</text:p></table:table-cell><table:table-cell><text:p>delta</text:p></table:table-cell></table:table-row>
  </table:table>
  <table:table table:name="Second">
   <table:table-row><table:table-cell><text:p>Region</text:p></table:table-cell><table:table-cell><text:p>Sales</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>North</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1250"><text:p>1250</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>South</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="980"><text:p>980</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body></office:document>
FODS

cat >talk.fodp <<'FODP'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="one" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm"><draw:text-box><text:p>Annual review</text:p></draw:text-box></draw:frame>
   <draw:rect svg:x="2cm" svg:y="8cm" svg:width="8cm" svg:height="5cm"/>
  </draw:page>
  <draw:page draw:name="two" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm"><draw:text-box><text:p>Next steps ahead</text:p></draw:text-box></draw:frame>
  </draw:page>
 </office:presentation></office:body></office:document>
FODP

office=(/usr/bin/timeout 300 /usr/bin/soffice "-env:UserInstallation=file://$work/office" --headless --norestore)
"${office[@]}" --convert-to docx --outdir "$work/docs" report.fodt >/dev/null 2>&1 || true
"${office[@]}" --convert-to xlsx --outdir "$work/docs" book.fods >/dev/null 2>&1 || true
"${office[@]}" --convert-to pptx --outdir "$work/docs" talk.fodp >/dev/null 2>&1 || true
"${office[@]}" --convert-to pdf --outdir "$work/score" report.fodt shifted.fodt block.fodt moved.fodt >/dev/null 2>&1 || true
for f in docs/report.docx docs/book.xlsx docs/talk.pptx score/report.pdf score/shifted.pdf score/block.pdf score/moved.pdf; do
  if [ ! -s "$work/$f" ]; then
    echo "FAIL: LibreOffice did not write $f" >&2
    exit 1
  fi
done
# The workbook's second sheet becomes the active one (LibreOffice keeps the first when it
# converts without a view). The first, hidden in the reference's copy, gets a print area (which
# would have LibreOffice print it all the same) and a wrong checksum in the package (its part
# still inflates, and LibreOffice reads it).
/usr/bin/python3 - "$work/docs/book.xlsx" <<'PY'
import re, struct, sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    entries = [(i, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in entries:
        if info.filename == "xl/workbook.xml":
            data, n = re.subn(rb'activeTab="\d+"', b'activeTab="1"', data)
            if n == 0:
                data = data.replace(b"<workbookView ", b'<workbookView activeTab="1" ')
            if b"<definedNames>" not in data:
                data = data.replace(b"</sheets>", b"</sheets><definedNames></definedNames>")
            data = data.replace(b"<definedNames>", b'<definedNames><definedName name="_xlnm.Print_Area" '
                                b'localSheetId="0">First!$A$1:$B$2</definedName>')
        z.writestr(info, data)
damaged = "xl/worksheets/sheet1.xml"
with zipfile.ZipFile(path) as z:
    local = z.getinfo(damaged).header_offset
raw = bytearray(open(path, "rb").read())
raw[local + 14:local + 18] = struct.pack("<I", struct.unpack("<I", raw[local + 14:local + 18])[0] ^ 1)
central = raw.find(b"PK\x01\x02")
while central >= 0 and raw[central + 46:central + 46 + len(damaged)] != damaged.encode():
    central = raw.find(b"PK\x01\x02", central + 4)
raw[central + 16:central + 20] = raw[local + 14:local + 18]
open(path, "wb").write(bytes(raw))
PY
# A damaged document: the first 300 bytes of the package.
head -c 300 "$work/docs/report.docx" >"$work/docs/truncated.docx"

export ORVANTA_FIDELITY_CACHE="$work/cache"
harness=(bash "$root/tools/fidelity.sh" --bin "$bin" -j 2 --memory "$memory")
"${harness[@]}" --out "$work/out1" "$work/docs" >"$work/run1.log" 2>&1 || {
  echo "FAIL: the harness ended with an error" >&2
  cat "$work/run1.log" >&2
  exit 1
}
references=$(ls "$work/cache/lo" | wc -l)
"${harness[@]}" --out "$work/out2" "$work/docs" >"$work/run2.log" 2>&1 || {
  echo "FAIL: the harness's second run ended with an error" >&2
  cat "$work/run2.log" >&2
  exit 1
}

# The word check on prints given to it: LibreOffice's print of the report holds every word of
# the report's .docx; the same print taken as the slides' lacks the slides' own words, which are
# named in the slides' order; the truncated package is unread.
mkdir -p "$work/given"
cp "$work/score/report.pdf" "$work/given/report.docx.pdf"
cp "$work/score/report.pdf" "$work/given/talk.pptx.pdf"
bash "$root/tools/fidelity.sh" --words --ours "$work/given" --out "$work/words" \
  "$work/docs/report.docx" "$work/docs/talk.pptx" "$work/docs/truncated.docx" >"$work/words.log" 2>&1 || {
  echo "FAIL: the word check ended with an error" >&2
  cat "$work/words.log" >&2
  exit 1
}
/usr/bin/python3 - "$work/words/words.tsv" <<'PY'
import csv, sys
with open(sys.argv[1], encoding="utf-8") as f:
    rows = {r["file"]: r for r in csv.DictReader(f, delimiter="\t")}
problems = []
report, talk, trunc = (rows.get(n, {}) for n in ("report.docx", "talk.pptx", "truncated.docx"))
if report.get("status") != "ok" or report.get("missing") != "0" or int(report.get("words_file") or 0) < 40:
    problems.append("report.docx: %r" % report)
if talk.get("status") != "ok" or talk.get("missing_words") != "annual review steps ahead":
    problems.append("talk.pptx: %r" % talk)
if trunc.get("status") != "unread":
    problems.append("truncated.docx: %r" % trunc)
if list(rows)[:1] != ["talk.pptx"]:
    problems.append("not ranked worst first: %r" % list(rows))
for p in problems:
    print("FAIL: the word check: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

/usr/bin/python3 - "$work" "$references" <<'PY'
import csv, os, sys
work, references = sys.argv[1], int(sys.argv[2])
failures = []

def check(ok, what):
    if not ok:
        failures.append(what)

def rows(out):
    with open(os.path.join(work, out, "results.tsv"), encoding="utf-8") as f:
        return {r["file"]: r for r in csv.DictReader(f, delimiter="\t")}

first, second = rows("out1"), rows("out2")
check(sorted(first) == ["book.xlsx", "report.docx", "talk.pptx", "truncated.docx"],
      "rows: %s" % sorted(first))
programs = {"book.xlsx": "qvcalc", "report.docx": "qvwrite", "talk.pptx": "qvshow", "truncated.docx": "qvwrite"}
for name, row in first.items():
    check(row["program"] == programs.get(name), "%s: program %s" % (name, row["program"]))
    check(row["status"] in ("ok", "fail", "timeout", "lo-fail", "lo-timeout"), "%s: status %s" % (name, row["status"]))
    if row["status"] != "ok":
        check(row["reason"] != "", "%s: a failure without a reason" % name)
    for col in ("word_share", "extra_share", "likeness", "ink_recall", "ink_precision", "distance"):
        if row[col] != "":
            check(0.0 <= float(row[col]) <= 1.0, "%s: %s %s out of range" % (name, col, row[col]))
    if row["status"] == "ok":
        check(int(row["pages_ours"]) > 0 and row["likeness"] != "", "%s: no pages or likeness" % name)
        png = os.path.join(work, "out1", row["pages_png"])
        check(row["pages_png"] != "" and os.path.isfile(png), "%s: no side-by-side picture" % name)
        if os.path.isfile(png):
            from PIL import Image
            with Image.open(png) as im:
                check(im.format == "PNG" and im.size[0] > im.size[1] // 2, "%s: picture %s" % (name, im.size))
        check(os.path.isfile(os.path.join(work, "out1", "ours", name + ".pdf")), "%s: our PDF not kept" % name)
    elif row["pages_lo"] != "":
        check(row["distance"] == "1.0", "%s: unprinted but distance %s" % (name, row["distance"]))

# LibreOffice's side, whatever our programs do.
report = first.get("report.docx", {})
check(report.get("pages_lo") == "2" and report.get("ref") == "doc", "report.docx: LibreOffice %s page(s), ref %s"
      % (report.get("pages_lo"), report.get("ref")))
book = first.get("book.xlsx", {})
check(book.get("ref") == "active-sheet", "book.xlsx: reference %s" % book.get("ref"))
import glob, subprocess
sheet_refs = glob.glob(os.path.join(work, "cache", "lo", "*-active*.pdf"))
text = subprocess.run(["/usr/bin/pdftotext", sheet_refs[0], "-"], capture_output=True).stdout.decode() \
    if len(sheet_refs) == 1 else ""
check("North" in text and "alpha" not in text, "book.xlsx: LibreOffice's reference is not the active sheet "
      "alone (%d references): %r" % (len(sheet_refs), text[:200]))
talk = first.get("talk.pptx", {})
check(talk.get("pages_lo") == "2", "talk.pptx: LibreOffice %s page(s)" % talk.get("pages_lo"))
# LibreOffice now and then prints the damaged package's bytes as text: its side is checked only
# when it fails, and ours must fail either way.
trunc = first.get("truncated.docx", {})
check(trunc.get("status") in ("fail", "lo-fail"), "truncated.docx: status %s" % trunc.get("status"))
if trunc.get("pages_lo", "") == "":
    check(trunc.get("distance") == "" and "LibreOffice" in trunc.get("reason", ""),
          "truncated.docx: unprinted by LibreOffice, but distance %r, reason %r"
          % (trunc.get("distance"), trunc.get("reason")))

# Ranked worst first; the unscored (LibreOffice prints nothing) last.
with open(os.path.join(work, "out1", "results.tsv"), encoding="utf-8") as f:
    ranked = list(csv.DictReader(f, delimiter="\t"))
scored = [float(r["distance"]) for r in ranked if r["distance"] != ""]
check(scored == sorted(scored, reverse=True), "not ranked worst first: %s" % scored)
check(all(r["distance"] == "" for r in ranked[len(scored):]), "unscored rows before scored ones")
check(os.path.getsize(os.path.join(work, "out1", "report.txt")) > 0, "no report.txt")

# The second run took LibreOffice's side from the cache: no new entries, the same figures.
check(len(os.listdir(os.path.join(work, "cache", "lo"))) == references, "the second run added references")
for name in first:
    for col in ("words_lo", "pages_lo", "ref"):
        check(first[name][col] == second.get(name, {}).get(col), "%s: %s differs between runs" % (name, col))

for f in failures:
    print("FAIL: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY

# The score: a page equals itself; a 2 mm shift costs little; a missing or moved block costs
# much more.
score() { bash "$root/tools/fidelity.sh" --score "$1" "$2" | awk -F'\t' -v k="$3" '$1 == k { print $2 }'; }
self=$(score "$work/score/report.pdf" "$work/score/report.pdf" likeness)
shift=$(score "$work/score/shifted.pdf" "$work/score/report.pdf" likeness)
block=$(score "$work/score/report.pdf" "$work/score/block.pdf" likeness)
recall=$(score "$work/score/report.pdf" "$work/score/block.pdf" ink_recall)
precision=$(score "$work/score/report.pdf" "$work/score/block.pdf" ink_precision)
moved=$(score "$work/score/moved.pdf" "$work/score/block.pdf" likeness)
echo "likeness: itself $self, shifted 2 mm $shift, without the block $block (recall $recall," \
  "precision $precision), the block moved 9 cm $moved"
/usr/bin/python3 - "$self" "$shift" "$block" "$recall" "$precision" "$moved" <<'PY'
import sys
same, shifted, block, recall, precision, moved = map(float, sys.argv[1:])
problems = []
if same != 1.0:
    problems.append("a page against itself scores %s" % same)
if not 0.8 <= shifted < 1.0:
    problems.append("a 2 mm shift scores %s (expected 0.8 to 1)" % shifted)
if not block < shifted - 0.2:
    problems.append("a missing block scores %s, not well below the shift's %s" % (block, shifted))
if not moved < shifted - 0.2:
    problems.append("a block moved 9 cm scores %s, not well below the shift's %s" % (moved, shifted))
if not recall < precision:
    problems.append("the missing block should lower the recall (%s) below the precision (%s)" % (recall, precision))
for p in problems:
    print("FAIL: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
# The report names the programs that printed, and a build older than its checkout's sources is
# called stale (an older program's output read as the current one's).
grep -q "^ours: $bin " "$work/out1/report.txt" || { echo "FAIL: report.txt does not name $bin" >&2; exit 1; }
mkdir -p "$work/stale/build/bin"
git -C "$work/stale" init -q
printf 'int main() {}\n' >"$work/stale/main.cpp"
git -C "$work/stale" add main.cpp
printf '#!/bin/sh\n' >"$work/stale/build/bin/qvshow"
chmod +x "$work/stale/build/bin/qvshow"
touch -d '2001-01-01' "$work/stale/build/bin/qvshow"
/usr/bin/python3 - "$root/tools" "$work/stale/build/bin" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import fidelity
line, stale = fidelity.programs_note(sys.argv[2], ["a.ppt"])
problems = [] if stale and "main.cpp" in line else ["a build older than its source is not called stale: " + line]
os.utime(os.path.join(sys.argv[2], "qvshow"))
line, stale = fidelity.programs_note(sys.argv[2], ["a.ppt"])
if stale:
    problems.append("a build newer than its sources is called stale: " + line)
for p in problems:
    print("FAIL: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "The fidelity harness gave sane rows for $(ls "$work/docs" | wc -l) documents."
