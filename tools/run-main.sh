#!/usr/bin/env bash
# The suite's main job: build, write a sample document, open it with qvwrite and print it,
# headless, to a PDF file; then check the PDF with poppler (pages, and text equal to the
# document's).
#
#   bash tools/run-main.sh                 installs what is missing, builds, runs the job
#   bash tools/run-main.sh --built <bin>   runs the job on programs already built in <bin>
#                                          (the test suite's form)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--built" ]; then
  bin=$(cd "$2" && pwd)
else
  source tools/deps.sh
  source tools/common.sh
  qv_install_missing "${QV_BUILD_PACKAGES[@]}" poppler-utils python3-docx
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
for program in qvwrite qvwrite_make_sample; do
  if [ ! -x "$bin/$program" ]; then
    echo "FAIL: $bin/$program was not built" >&2
    exit 1
  fi
done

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
echo "Main job done: qvwrite printed its document to PDF."
