#!/usr/bin/env bash
# The suite's main job: build, write sample documents, open them with qvwrite, qvcalc and qvshow
# and print them, headless, to PDF files; then check the PDFs with poppler (pages, and text equal
# to the document's).
#
#   bash tools/run-main.sh                 installs what is missing, builds, runs the job
#   bash tools/run-main.sh --built <bin> [qvwrite|qvcalc|qvshow]
#                                          runs the job (or one program's part) on programs
#                                          already built in <bin> (the test suite's form)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

only=""
built=0
if [ "${1:-}" = "--built" ]; then
  bin=$(cd "$2" && pwd)
  only=${3:-}
  built=1
else
  source tools/common.sh
  qv_install_missing "${QV_BUILD_PACKAGES[@]}" "${QV_MAIN_JOB_PACKAGES[@]}"
  qv_cache_setup
  qv_configure debug >/dev/null
  # The programs, their servers and resources and the sample writers this job runs; the test
  # command builds the rest (tests, fuzz targets, benchmarks, header checks).
  cmake --build build -j "$QV_JOBS" --target qv_programs qvwrite_make_sample qvwrite_make_drawing_sample \
    qvcalc_make_sample qvshow_make_sample
  bin=$PWD/build/bin
fi

# Every part of the job is checked: a tool it needs that is missing fails it (the commands above
# and the test command install them all).
need() {
  local tool
  for tool in "$@"; do
    if [ ! -x "$tool" ]; then
      echo "FAIL: $tool is missing: install it (apt-get install ${QV_MAIN_JOB_PACKAGES[*]})" >&2
      exit 1
    fi
  done
}
need_python() {
  if ! /usr/bin/python3 -c "import $1" 2>/dev/null; then
    echo "FAIL: the Python module $1 is missing: install it (apt-get install $2)" >&2
    exit 1
  fi
}
need /usr/bin/pdfinfo /usr/bin/pdftotext
# wanted <program>: whether this run covers the program's part.
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }
# built_programs <program>...: all built; else FAIL, or SKIP for a part the run only covers
# because it covers everything (the test suite's run of a partial build).
built_programs() {
  local program
  for program in "$@"; do
    if [ ! -x "$bin/$program" ]; then
      if [ "$built" = 1 ] && [ -z "$only" ]; then
        echo "SKIP: $bin/$program was not built"
        return 1
      fi
      echo "FAIL: $bin/$program was not built" >&2
      exit 1
    fi
  done
}

# The registry store, the user's folders and the runtime folder (named locks) live in a
# temporary folder, so that the job neither reads nor changes the user's own.
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-main-job.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The sample documents and their PDFs stay in the build for the user to look at, one folder a
# part of the job (the test suite runs the parts side by side), made anew each run.
out=$(cd "$bin/.." && pwd)/main-job/${only:-all}
rm -rf "$out"
mkdir -p "$out"
unset QV_CONFIG_DIR QV_TEST_PROFILE
# fresh_profile <name>: the following runs use a user profile nothing has prepared (no installer,
# no sample writer, no earlier run), as a user's first run of a program meets it.
fresh_profile() {
  local p="$work/profiles/$1"
  rm -rf "$p"
  mkdir -p "$p/config" "$p/data" "$p/cache" "$p/state" "$p/run"
  chmod 700 "$p/run"
  export XDG_CONFIG_HOME="$p/config" XDG_DATA_HOME="$p/data" XDG_CACHE_HOME="$p/cache" XDG_STATE_HOME="$p/state" XDG_RUNTIME_DIR="$p/run"
}
fresh_profile start

# check <name> <pdf> <expected text file>: pages and text of the PDF.
check() {
  local name=$1 pdf=$2 expected=$3
  if [ ! -s "$pdf" ]; then
    echo "FAIL ($name): no PDF was written" >&2
    return 1
  fi
  local pages
  pages=$(/usr/bin/pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
  # The text without its line layout: words in order, blank lines and form feeds dropped.
  /usr/bin/pdftotext "$pdf" - | tr -s ' \f' '\n\n' | sed '/^$/d' >"$work/$name.got"
  tr -s ' ' '\n' <"$expected" | sed '/^$/d' >"$work/$name.want"
  if ! cmp -s "$work/$name.got" "$work/$name.want"; then
    echo "FAIL ($name): the PDF's text differs from the document's" >&2
    diff "$work/$name.want" "$work/$name.got" | head -20 >&2
    return 1
  fi
  echo "$name: $pdf, $pages page(s), text as in the document"
  if [ "${pages:-0}" -lt "$4" ]; then
    echo "FAIL ($name): $pages page(s), expected at least $4" >&2
    return 1
  fi
}

cd "$out"
if wanted qvwrite && built_programs qvwrite qvwrite_make_sample qvwrite_make_drawing_sample; then
# A native document that the suite writes through the document's own save.
fresh_profile native
"$bin/qvwrite_make_sample" sample.qzw sample.txt
"$bin/qvwrite" /p sample.qzw
check native "$out/sample.qzw.pdf" sample.txt 2
# The same text as a .docx that python-docx writes, printed on a profile of its own.
need_python docx python3-docx
fresh_profile docx
/usr/bin/python3 - sample.txt sample.docx <<'PY'
import sys
import docx
document = docx.Document()
for line in open(sys.argv[1], encoding="utf-8"):
    document.add_paragraph(line.rstrip("\n"))
document.save(sys.argv[2])
PY
"$bin/qvwrite" /p sample.docx
check docx "$out/sample.docx.pdf" sample.txt 2
# Drawing objects: an in-line picture ImageMagick makes, a floating text box and a shape. The
# PDF shows the picture at its size (120 x 80 pixels at 96 dpi) and holds the body's and the
# box's texts; the native file keeps the objects in its "DGS" stream.
need /usr/bin/convert /usr/bin/pdfimages
need_python olefile python3-olefile
fresh_profile drawing
/usr/bin/convert -size 120x80 gradient:'#2050c0-#f0d020' picture.png
"$bin/qvwrite_make_drawing_sample" drawing.qzw drawing.txt picture.png
"$bin/qvwrite" /p drawing.qzw
if [ ! -s drawing.qzw.pdf ]; then
  echo "FAIL (drawing): no PDF was written" >&2
  exit 1
fi
# Every word of both texts (the picture's height makes the reading order of the first line
# differ from the text's).
/usr/bin/pdftotext drawing.qzw.pdf - | tr -s ' \f' '\n\n' | sed '/^$/d' | sort >drawing.got
tr -s ' ' '\n' <drawing.txt | sed '/^$/d' | sort >drawing.want
if ! cmp -s drawing.got drawing.want; then
  echo "FAIL (drawing): the PDF's words differ from the body's and the text box's" >&2
  diff drawing.want drawing.got | head -20 >&2
  exit 1
fi
/usr/bin/pdfimages -list drawing.qzw.pdf | awk '
  $3 == "image" { n++; w = $4 / $13; h = $5 / $14 }
  END {
    if (n != 1 || w < 1.23 || w > 1.27 || h < 0.81 || h > 0.86) {
      printf "FAIL (drawing): %d image(s), %.3f x %.3f in; expected one of 1.25 x 0.833 in\n", n, w, h > "/dev/stderr"
      exit 1
    }
  }'
/usr/bin/python3 - drawing.qzw <<'PY'
import sys
import olefile
ole = olefile.OleFileIO(sys.argv[1])
if not ole.exists("DGS") or ole.get_size("DGS") == 0:
    sys.exit("FAIL (drawing): the native file has no DGS stream")
PY
echo "drawing: $out/drawing.qzw.pdf, picture, text box and shape printed"
echo "qvwrite printed its document to PDF."
fi

# check_sheet <name> <pdf> <expected text file>: A4 portrait pages whose text, read row by row,
# is the workbook's shown cell texts.
check_sheet() {
  local name=$1 pdf=$2 expected=$3
  if [ ! -s "$pdf" ]; then
    echo "FAIL ($name): no PDF was written" >&2
    return 1
  fi
  local info
  info=$(/usr/bin/pdfinfo "$pdf")
  if ! grep -Eq '^Page size: +595(\.[0-9]+)? x 841(\.[0-9]+)? pts' <<<"$info"; then
    echo "FAIL ($name): the page is not A4 portrait: $(grep '^Page size' <<<"$info")" >&2
    return 1
  fi
  /usr/bin/pdftotext -layout "$pdf" - | tr -s ' \f' '\n\n' | sed '/^$/d' >"$work/$name.got"
  tr -s ' ' '\n' <"$expected" | sed '/^$/d' >"$work/$name.want"
  if ! cmp -s "$work/$name.got" "$work/$name.want"; then
    echo "FAIL ($name): the PDF's text differs from the workbook's" >&2
    diff "$work/$name.want" "$work/$name.got" | head -20 >&2
    return 1
  fi
  echo "$name: $pdf, A4 portrait, text as in the workbook"
}

if wanted qvcalc && built_programs qvcalc qvcalc_make_sample; then
# A native workbook that the suite writes through the workbook's own save.
fresh_profile book
"$bin/qvcalc_make_sample" book.qzs book.txt
"$bin/qvcalc" /p book.qzs
check_sheet book "$out/book.qzs.pdf" book.txt
# An .xlsx workbook that openpyxl writes and an .xls one that xlwt writes: formatted numbers, a
# date and a formula without a stored value (qvcalc computes it).
printf '%s\n' "Item Amount" "Apples 1,234.50" "Pears 25%" "Delivered 2025-03-14" "Total 2469" >book-peer.txt
need_python openpyxl python3-openpyxl
fresh_profile xlsx
/usr/bin/python3 - book.xlsx <<'PY'
import datetime
import sys
import openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Sheet1"
for row in [("Item", "Amount"), ("Apples", 1234.5), ("Pears", 0.25),
            ("Delivered", datetime.date(2025, 3, 14)), ("Total", "=B2*2")]:
    sheet.append(row)
sheet["B2"].number_format = "#,##0.00"
sheet["B3"].number_format = "0%"
sheet["B4"].number_format = "yyyy-mm-dd"
# Wide enough for the date: in the default width it shows as #, as in other spreadsheets.
sheet.column_dimensions["B"].width = 12
book.save(sys.argv[1])
PY
"$bin/qvcalc" /p book.xlsx
check_sheet xlsx "$out/book.xlsx.pdf" book-peer.txt
need_python xlwt python3-xlwt
fresh_profile xls
/usr/bin/python3 - book.xls <<'PY'
import datetime
import sys
import xlwt
book = xlwt.Workbook()
sheet = book.add_sheet("Sheet1")
sheet.header_str = b""  # xlwt's own default page header and footer would print too
sheet.footer_str = b""
formats = {1: "#,##0.00", 2: "0%", 3: "yyyy-mm-dd"}
for row, cells in enumerate([("Item", "Amount"), ("Apples", 1234.5), ("Pears", 0.25),
                             ("Delivered", datetime.date(2025, 3, 14)), ("Total", xlwt.Formula("B2*2"))]):
    sheet.write(row, 0, cells[0])
    style = xlwt.easyxf(num_format_str=formats[row]) if row in formats else xlwt.Style.default_style
    sheet.write(row, 1, cells[1], style)
book.save(sys.argv[1])
PY
"$bin/qvcalc" /p book.xls
check_sheet xls "$out/book.xls.pdf" book-peer.txt
# A workbook that does not open prints nothing and ends with 1.
fresh_profile missing-book
status=0
"$bin/qvcalc" /p missing.qzs >/dev/null 2>&1 || status=$?
if [ "$status" != 1 ]; then
  echo "FAIL (missing): qvcalc /p on a missing workbook ended with $status, not 1" >&2
  exit 1
fi
echo "qvcalc printed its workbooks to PDF."
fi
# check_slides <name> <pdf> <expected words file> <pages> <width> <height>: the page count, each
# page at the slide's size (within a point and a half: the paper is given in tenths of a
# millimetre) and the words of the slides in order; the bullet marks are counted apart, since a
# reader of the PDF places a mark smaller than its line's text before or after the line.
check_slides() {
  local name=$1 pdf=$2 expected=$3 want_pages=$4 want_width=$5 want_height=$6
  if [ ! -s "$pdf" ]; then
    echo "FAIL ($name): no PDF was written" >&2
    return 1
  fi
  local info pages
  info=$(/usr/bin/pdfinfo "$pdf")
  pages=$(awk '/^Pages:/ { print $2 }' <<<"$info")
  if [ "$pages" != "$want_pages" ]; then
    echo "FAIL ($name): $pages page(s), expected $want_pages (one a shown slide)" >&2
    return 1
  fi
  if ! awk -v w="$want_width" -v h="$want_height" '
      /^Page size:/ { found = 1; dw = $3 - w; dh = $5 - h
                      if (dw < -1.5 || dw > 1.5 || dh < -1.5 || dh > 1.5) bad = 1 }
      END { exit !(found && !bad) }' <<<"$info"; then
    echo "FAIL ($name): the page is not the slide's $want_width x $want_height: $(grep '^Page size' <<<"$info")" >&2
    return 1
  fi
  /usr/bin/pdftotext "$pdf" - | tr -s ' \f' '\n\n' | sed '/^$/d' >"$work/$name.got"
  tr -s ' ' '\n' <"$expected" | sed '/^$/d' >"$work/$name.want"
  if ! cmp -s <(grep -v '^•$' "$work/$name.got") <(grep -v '^•$' "$work/$name.want"); then
    echo "FAIL ($name): the PDF's words differ from the slides'" >&2
    diff <(grep -v '^•$' "$work/$name.want") <(grep -v '^•$' "$work/$name.got") | head -20 >&2
    return 1
  fi
  local got_marks want_marks
  got_marks=$(grep -c '^•$' "$work/$name.got" || true)
  want_marks=$(grep -c '^•$' "$work/$name.want" || true)
  if [ "$got_marks" != "$want_marks" ]; then
    echo "FAIL ($name): the PDF shows $got_marks bullet(s) where the slides have $want_marks" >&2
    return 1
  fi
  echo "$name: $pdf, $pages page(s) of $want_width x $want_height, words as on the slides"
}

if wanted qvshow && built_programs qvshow qvshow_make_sample; then
# The sample writer writes a presentation of four slides (the third hidden) through the model's
# own save (registering the program's in-process servers in its profile's store to do so).
fresh_profile deck
"$bin/qvshow_make_sample" deck.pptx deck.txt
"$bin/qvshow" /p deck.pptx
check_slides native "$out/deck.pptx.pdf" deck.txt 3 720 540
# A presentation LibreOffice writes from a flat ODF one: formatted and bulleted text, shapes, a
# picture, notes, a transition and a hidden slide. Its words, pages and page size are those of
# LibreOffice's own PDF of the same file.
need /usr/bin/soffice
cat >talk.fodp <<'ODP'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties presentation:transition-type="automatic" presentation:transition-style="fade-from-left" presentation:transition-speed="medium"/></style:style>
  <style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-size="32pt"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic" fo:color="#1F4E79"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="one" draw:master-page-name="Default" draw:style-name="dp1">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">Annual review</text:span></text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="2cm" svg:y="5cm" svg:width="24cm" svg:height="4cm"><draw:text-box><text:p>Revenue grew <text:span text:style-name="T2">steadily</text:span> this year</text:p></draw:text-box></draw:frame>
   <draw:rect svg:x="2cm" svg:y="12cm" svg:width="6cm" svg:height="3cm"/>
   <draw:ellipse svg:x="10cm" svg:y="12cm" svg:width="4cm" svg:height="4cm"/>
   <presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Speaker words</text:p></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
  <draw:page draw:name="two" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm"><draw:text-box><text:p>Next steps</text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="2cm" svg:y="5cm" svg:width="14cm" svg:height="8cm"><draw:text-box><text:list><text:list-item><text:p>Hire engineers</text:p></text:list-item><text:list-item><text:p>Open offices</text:p></text:list-item></text:list></draw:text-box></draw:frame>
   <draw:frame svg:x="18cm" svg:y="6cm" svg:width="6cm" svg:height="4cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEElEQVR4nGP4z8AAQQxwFgBB0gX7h/C5SAAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame>
  </draw:page>
  <draw:page draw:name="three" draw:master-page-name="Default" draw:style-name="dp2">
   <draw:frame svg:x="2cm" svg:y="5cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Hidden words</text:p></draw:text-box></draw:frame>
  </draw:page>
  <draw:page draw:name="four" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="8cm" svg:width="24cm" svg:height="3cm"><draw:text-box><text:p>Thank you</text:p></draw:text-box></draw:frame>
  </draw:page>
 </office:presentation></office:body></office:document>
ODP
office=(/usr/bin/timeout 180 /usr/bin/soffice "-env:UserInstallation=file://$work/office" --headless --norestore)
"${office[@]}" --convert-to pptx talk.fodp >/dev/null 2>&1 || true
mkdir -p peer
"${office[@]}" --convert-to pdf --outdir peer talk.pptx >/dev/null 2>&1 || true
if [ ! -s talk.pptx ] || [ ! -s peer/talk.pdf ]; then
  echo "FAIL (pptx): LibreOffice did not write the presentation or its PDF" >&2
  exit 1
fi
peer_info=$(/usr/bin/pdfinfo peer/talk.pdf)
peer_pages=$(awk '/^Pages:/ { print $2 }' <<<"$peer_info")
read -r peer_width peer_height < <(awk '/^Page size:/ { print $3, $5 }' <<<"$peer_info")
# LibreOffice's PDF keeps the StarBats code (U+F095) of the bullets its pages show as "•".
/usr/bin/pdftotext peer/talk.pdf - | tr -s ' \f' '\n\n' | sed 's/\xef\x82\x95/\xe2\x80\xa2/g' >talk.txt
if ! grep -q '•' talk.txt; then
  echo "FAIL (pptx): LibreOffice's print of the presentation shows no bullets" >&2
  exit 1
fi
fresh_profile pptx
"$bin/qvshow" /p talk.pptx
check_slides pptx "$out/talk.pptx.pdf" talk.txt "$peer_pages" "$peer_width" "$peer_height"
# The bullets are drawn, not only named: the PDF's fonts map "•" to a glyph of their own (a
# missing one would be the fonts' empty box, glyph 0).
/usr/bin/python3 - "$out/talk.pptx.pdf" <<'PY'
import re
import sys
import zlib
data = open(sys.argv[1], "rb").read()
glyphs = set()
for m in re.finditer(rb"stream\r?\n", data):
    body = data[m.end():data.find(b"endstream", m.end())]
    try:
        body = zlib.decompress(body)
    except zlib.error:
        continue
    for glyph, text in re.findall(rb"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>", body):
        if text.upper() == b"2022":
            glyphs.add(int(glyph, 16))
if not glyphs or 0 in glyphs:
    sys.exit("FAIL (pptx): the PDF's fonts hold no glyph for the bullets")
PY
echo "pptx: bullets drawn with their glyphs"
# A presentation that does not open prints nothing and ends with 1.
fresh_profile missing-deck
status=0
"$bin/qvshow" /p missing.pptx >/dev/null 2>&1 || status=$?
if [ "$status" != 1 ]; then
  echo "FAIL (missing): qvshow /p on a missing presentation ended with $status, not 1" >&2
  exit 1
fi
echo "qvshow printed its presentations to PDF."
fi
echo "Main job done. The documents and their PDFs are in $out"
