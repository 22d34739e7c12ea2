#!/usr/bin/env bash
# Fidelity harness: prints outside files with our programs and with LibreOffice, and ranks them by
# how far our print is from LibreOffice's (words, page counts, page likeness); keeps the pages
# side by side for looking at. The comparison and the scores are described in tools/fidelity.py.
#
#   bash tools/fidelity.sh [options] FILE|FOLDER...
#     --bin DIR        qvwrite, qvcalc and qvshow (default: build/bin of this checkout); the report
#                      names it and warns when its build is older than its checkout's sources
#     --out DIR        report folder: report.txt (ranked, worst first), results.tsv, summary.tsv,
#                      pages/*.png (ours | LibreOffice's), ours/*.pdf, logs/*.stderr
#     -j N             files at a time (default 4); --timeout S a file, each side (default 120)
#     --memory MB      address-space cap of our programs (default 8192; 0 for sanitizer builds)
#     --register-servers  register the in-process servers in each fresh profile first (as an
#                      installation does); --prepare CMD runs any bash command there instead
#     --pages N        pages compared (3); --png-pages N pages in each picture (2)
#     --refs-only      only make LibreOffice's PDFs (the shared cache), e.g. to prime it
#     --match REGEX    only files whose name matches; --no-cache, --batch N, --keep-work
#     --notes FILE     notes on files by name (default tools/fidelity-notes.tsv)
#   bash tools/fidelity.sh --words [--bin DIR | --ours DIR] [--out DIR] [-j N] FILE|FOLDER...
#                      word conservation, no LibreOffice: the words each .docx, .xlsx, .xls, .pptx
#                      and .ppt holds (tools/fidelity_words.py reads them) against our print's;
#                      words-report.txt lists the files that lose words, worst first, with the
#                      words missing and where they were; words.tsv; ours/ (--ours DIR takes the
#                      prints from such a folder, or a fidelity run's). A note starting "words:"
#                      gives the reason a file's words are rightly not printed. Beside it the
#                      object check (tools/fidelity_objects.py): the pictures, charts, shapes,
#                      groups, canvases, controls and icons each of those files holds against our
#                      print's images and drawings; objects-report.txt lists the files whose print holds
#                      fewer, with each object's kind and where it stands, those whose print ended
#                      with status 1 (naming on standard error what it left out) last; objects.tsv
#   bash tools/fidelity.sh --damage [--per-format N] [--seed S] [--bin DIR] [--out DIR] [-j N] FILE|FOLDER...
#                      the word check over damaged copies (tools/fidelity_damage.py): N originals
#                      of each format that print cleanly (20), each cut short at three points,
#                      with bytes flipped in an XML part or the main stream, a part or stream
#                      removed, a zip entry's size lied about; each copy's print must neither
#                      crash nor hang, and must end with status 1 naming the damage whenever
#                      words are lost; the words left must be the original's.
#                      damage-report.txt lists the failing copies worst first; copies/ keeps them
#   bash tools/fidelity.sh --round-trip [--stress] [--native] [--bin DIR] [--out DIR] [-j N] FILE|FOLDER...
#                      the round trip (tools/fidelity_roundtrip.py): each .docx, .rtf, .html, .txt,
#                      .xlsx, .xls, .csv, .pptx and .ppt opened by our program and saved back in
#                      its format through the document's own save (<program>_save_back); the saved
#                      file must open in our program and in the peers (LibreOffice, python-docx,
#                      openpyxl, xlrd) and keep the original's words, parts and pages;
#                      roundtrip-report.txt has the figures per format and the files that fail,
#                      worst first, with their kind of loss. --stress adds tools/stress_docs.py's
#                      documents; --native saves each as the program's own format too
#   bash tools/fidelity.sh --score OURS.pdf THEIRS.pdf [--out DIR]
#                      the figures of one pair of PDFs (and their picture under DIR/pages)
#   bash tools/fidelity.sh --diff OLD_REPORT NEW_REPORT [--classes FILE]
#                      files whose figures changed, and before/after means per fault class
#                      (FILE: lines of <class><TAB><file names>)
#   /usr/bin/python3 tools/fidelity-values.py --ours REPORT/ours FOLDER   (or --bin DIR)
#                      workbooks' cell values: cached, Gnumeric's recalculation, our print
#
# LibreOffice's PDFs are cached by the input's SHA-256 in ~/.cache/orvanta-fidelity/
# (ORVANTA_FIDELITY_CACHE moves it). Exit status: 0 done, 2 no files, 3 a tool is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
args=()
have_bin=0
for a in "$@"; do
  case "$a" in --bin | --score | --diff) have_bin=1 ;; esac
  args+=("$a")
done
if [ "$have_bin" = 0 ]; then
  args=(--bin "$root/build/bin" "${args[@]}")
fi
exec /usr/bin/python3 "$root/tools/fidelity.py" "${args[@]}"
