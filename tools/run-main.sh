#!/usr/bin/env bash
# The suite's main job: build, write sample documents, open them with qvwrite and qvcalc and
# print them, headless, to PDF files; then check the PDFs with poppler (pages, and text equal to
# the document's).
#
#   bash tools/run-main.sh                 installs what is missing, builds, runs the job
#   bash tools/run-main.sh --built <bin> [qvwrite|qvcalc]
#                                          runs the job (or one program's part) on programs
#                                          already built in <bin> (the test suite's form)
set -euo pipefail
cd "$(dirname "$0")/.."

only=""
built=0
if [ "${1:-}" = "--built" ]; then
  bin=$(cd "$2" && pwd)
  only=${3:-}
  built=1
else
  source tools/deps.sh
  source tools/common.sh
  qv_install_missing "${QV_BUILD_PACKAGES[@]}" poppler-utils python3-docx python3-openpyxl python3-xlwt
  qv_cache_setup
  qv_configure debug >/dev/null
  cmake --build build -j "$QV_JOBS"
  bin=$PWD/build/bin
fi

for tool in /usr/bin/pdfinfo /usr/bin/pdftotext; do
  if [ ! -x "$tool" ]; then
    echo "SKIP: $tool is missing (poppler-utils): the PDF cannot be checked"
    exit 0
  fi
done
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
mkdir -p "$work/config" "$work/data" "$work/run"
chmod 700 "$work/run"
export QV_CONFIG_DIR="$work/config" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_RUNTIME_DIR="$work/run"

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

cd "$work"
if wanted qvwrite && built_programs qvwrite qvwrite_make_sample; then
# A native document that the suite writes through the document's own save.
"$bin/qvwrite_make_sample" sample.qzw sample.txt
"$bin/qvwrite" /p sample.qzw
check native "$work/sample.qzw.pdf" sample.txt 2
# The same text as a .docx that python-docx writes.
if /usr/bin/python3 -c 'import docx' 2>/dev/null; then
  /usr/bin/python3 - sample.txt sample.docx <<'PY'
import sys
import docx
document = docx.Document()
for line in open(sys.argv[1], encoding="utf-8"):
    document.add_paragraph(line.rstrip("\n"))
document.save(sys.argv[2])
PY
  "$bin/qvwrite" /p sample.docx
  check docx "$work/sample.docx.pdf" sample.txt 2
else
  echo "SKIP (docx): python3-docx is missing, so no .docx sample is written"
fi
# Drawing objects: an in-line picture ImageMagick makes, a floating text box and a shape. The
# PDF shows the picture at its size (120 x 80 pixels at 96 dpi) and holds the body's and the
# box's texts; the native file keeps the objects in its "DGS" stream.
if [ -x "$bin/qvwrite_make_drawing_sample" ] && [ -x /usr/bin/convert ] && [ -x /usr/bin/pdfimages ]; then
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
  if /usr/bin/python3 -c 'import olefile' 2>/dev/null; then
    /usr/bin/python3 - drawing.qzw <<'PY'
import sys
import olefile
ole = olefile.OleFileIO(sys.argv[1])
if not ole.exists("DGS") or ole.get_size("DGS") == 0:
    sys.exit("FAIL (drawing): the native file has no DGS stream")
PY
  else
    echo "SKIP (drawing): python3-olefile is missing, so the DGS stream is not checked"
  fi
  echo "drawing: $work/drawing.qzw.pdf, picture, text box and shape printed"
else
  echo "SKIP (drawing): the drawing sample, ImageMagick or pdfimages is missing"
fi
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
"$bin/qvcalc_make_sample" book.qzs book.txt
"$bin/qvcalc" /p book.qzs
check_sheet book "$work/book.qzs.pdf" book.txt
# An .xlsx workbook that openpyxl writes and an .xls one that xlwt writes: formatted numbers, a
# date and a formula without a stored value (qvcalc computes it).
printf '%s\n' "Item Amount" "Apples 1,234.50" "Pears 25%" "Delivered 2025-03-14" "Total 2469" >book-peer.txt
if /usr/bin/python3 -c 'import openpyxl' 2>/dev/null; then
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
book.save(sys.argv[1])
PY
  "$bin/qvcalc" /p book.xlsx
  check_sheet xlsx "$work/book.xlsx.pdf" book-peer.txt
else
  echo "SKIP (xlsx): python3-openpyxl is missing, so no .xlsx sample is written"
fi
if /usr/bin/python3 -c 'import xlwt' 2>/dev/null; then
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
  check_sheet xls "$work/book.xls.pdf" book-peer.txt
else
  echo "SKIP (xls): python3-xlwt is missing, so no .xls sample is written"
fi
# A workbook that does not open prints nothing and ends with 1.
status=0
"$bin/qvcalc" /p missing.qzs >/dev/null 2>&1 || status=$?
if [ "$status" != 1 ]; then
  echo "FAIL (missing): qvcalc /p on a missing workbook ended with $status, not 1" >&2
  exit 1
fi
echo "qvcalc printed its workbooks to PDF."
fi
echo "Main job done."
