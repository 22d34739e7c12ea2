#!/usr/bin/env bash
# The benchmark command: builds the optimised configuration (build-opt/, shared with the
# test command) and runs every benchmark; each prints the outside peer's figure for the same
# work beside its own. The default run takes the small sizes (two of them where growth is
# measured: a few minutes in all); --full adds the large ones (QV_BENCH_FULL=1, most of an hour).
# Other arguments go to every benchmark (e.g. --benchmark_filter=Png). Each benchmark's time is
# listed at the end, longest first.
# The default run gives a benchmark without a fixed iteration count 0.1 s of runs (the library's
# own half second with --full): those are microseconds to milliseconds and their figures hold.
# LibreOffice, the peer of many, gets one profile made before the first benchmark
# (QV_BENCH_SOFFICE_PROFILE): no benchmark pays for a profile's making, in its figure or beside it.
# A benchmark that fails or reports an error (a job that did not print, a peer that failed)
# is named at the end and the command ends with status 1.
# The word processor's program benchmark prints 20,000 form feeds and .docx documents of 10, 100
# and (with --full) 1,000 pages beside LibreOffice's converter, with pages and peak memory.
# Then the spreadsheet opens and prints a book of formulas without cached values beside
# LibreOffice and Gnumeric, with each one's time and peak memory (support/qvcells/bench/book.py;
# QV_BOOK_FORMULAS sets its sizes, default 3000,10000 and with --full 10,000, 30,000 and 100,000:
# Gnumeric alone takes minutes on the last; empty skips it).
# The word processor's and the spreadsheet's display benchmarks show the main frame with a page or a
# sheet on an Xvfb of their own at 1920x1080 and repaint it whole: frames a second.
# Starts: each program's headless start and print of a one-page file (.xlsx, .docx, .pptx) on a
# warm profile beside ssconvert's (the workbook), AbiWord's (the letter) and
# LibreOffice's converter on the same file: the median of three runs' seconds and peak memory.
# Then books of one family of range formulas each (growing SUM, AVERAGE, SUMIF, COUNTIF and
# MATCH, and COUNTIF, SUMIF and MATCH over one shared range), each program three times, the
# median shown (book.py --families; QV_RANGE_ROWS sets the rows, default 10000 and with --full
# 10,000 and 65,536; empty skips them; a peer's run stops after QV_RANGE_PEER_TIMEOUT seconds,
# default 120: Gnumeric takes minutes on the growing ones of 65,536 rows).
# Then series of growing documents (tools/bench_series.py: tables, notes, fields, sections,
# pictures, text boxes, styles; cells, conditional formats, merged cells, charts; slides), each
# beside LibreOffice, with the cost per unit at each step (two sizes; --full three).
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
for a in "$@"; do
  if [ "$a" = "--full" ]; then
    export QV_BENCH_FULL=1
  else
    args+=("$a")
  fi
done
source tools/deps.sh
source tools/common.sh
# AbiWord is the peer of the word processor's start; the tests never run it.
qv_install_missing "${QV_BUILD_PACKAGES[@]}" "${QV_PEER_PACKAGES[@]}" time abiword
qv_cache_setup

qv_configure optimised >/dev/null
mapfile -t benches < <(ninja -C build-opt -t targets all | sed -n 's/^\(bench_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
if [ ${#benches[@]} -eq 0 ]; then
  echo "There is no benchmark to build (is libbenchmark-dev installed?)." >&2
  exit 1
fi
default_book=3000,10000
[ "${QV_BENCH_FULL:-0}" = "1" ] && default_book=10000,30000,100000
book_sizes=${QV_BOOK_FORMULAS-$default_book}
targets=("${benches[@]}")
# Data the benchmarks read (the thesaurus's English file).
all_targets=$(ninja -C build-opt -t targets all)
for data in thesaurus_english; do
  if grep -q "^$data:" <<<"$all_targets"; then
    targets+=("$data")
  fi
done
default_range_rows=10000
[ "${QV_BENCH_FULL:-0}" = "1" ] && default_range_rows=10000,65536
range_rows=${QV_RANGE_ROWS-$default_range_rows}
[ -n "$book_sizes" ] || [ -n "$range_rows" ] && targets+=(qvcalc)
targets+=(qvcalc_program qvwrite_program qvshow_program)
cmake --build build-opt -j "$QV_JOBS" --target "${targets[@]}"
failed=()
took=()
run_start=$SECONDS
log=$(mktemp)
peer_dir=$(mktemp -d "${TMPDIR:-/tmp}/qv-bench-soffice.XXXXXX")
trap 'rm -f "$log"; rm -rf "$peer_dir"' EXIT
if [ -x /usr/bin/soffice ]; then
  echo "== LibreOffice's profile for the peers"
  start=$SECONDS
  printf 'profile\n' >"$peer_dir/first.txt"
  if /usr/bin/timeout 300 /usr/bin/soffice "-env:UserInstallation=file://$peer_dir/profile" --headless --norestore \
       --convert-to pdf --outdir "$peer_dir/out" "$peer_dir/first.txt" >/dev/null 2>&1 &&
     [ -f "$peer_dir/out/first.pdf" ]; then
    export QV_BENCH_SOFFICE_PROFILE="$peer_dir/profile"
  else
    failed+=("LibreOffice could not make its profile (each benchmark makes its own)")
  fi
  took+=("$((SECONDS - start)) LibreOffice's profile")
fi
bench_args=()
[ "${QV_BENCH_FULL:-0}" = "1" ] || bench_args+=(--benchmark_min_time=0.1)
for b in "${benches[@]}"; do
  echo "== $b"
  start=$SECONDS
  rc=0
  "build-opt/bin/$b" ${bench_args[@]+"${bench_args[@]}"} ${args[@]+"${args[@]}"} 2>&1 | tee "$log" || rc=$?
  if [ "$rc" -ne 0 ]; then
    failed+=("$b (status $rc)")
  elif grep -q "ERROR OCCURRED" "$log"; then
    failed+=("$b: $(grep -o '[A-Za-z0-9_/]*[[:space:]]*ERROR OCCURRED: .*' "$log" | tr '\n' ';')")
  fi
  echo "-- $b took $((SECONDS - start)) s"
  took+=("$((SECONDS - start)) $b")
done
if [ -n "$book_sizes" ]; then
  echo "== recalculation of a book (open and print)"
  start=$SECONDS
  /usr/bin/python3 support/qvcells/bench/book.py --formulas "$book_sizes" --qvcalc build-opt/bin/qvcalc \
    || failed+=("recalculation of a book")
  took+=("$((SECONDS - start)) book.py")
fi
if [ -n "$range_rows" ]; then
  echo "== range formulas, one family a book (open and print)"
  start=$SECONDS
  /usr/bin/python3 support/qvcells/bench/book.py --formulas '' --families all --rows "$range_rows" --runs 3 \
    --peer-timeout "${QV_RANGE_PEER_TIMEOUT:-120}" --qvcalc build-opt/bin/qvcalc \
    || failed+=("range formulas")
  took+=("$((SECONDS - start)) book.py --families")
fi
# Series of growing documents, one family of content each, beside LibreOffice's converter: the
# cost of a page, a cell or a slide at each step shows work that grows faster than the document.
echo "== series of growing documents (tools/bench_series.py)"
start=$SECONDS
series_sizes=small
[ "${QV_BENCH_FULL:-0}" = "1" ] && series_sizes=full
/usr/bin/python3 tools/bench_series.py --sizes "$series_sizes" || failed+=("series of growing documents")
took+=("$((SECONDS - start)) bench_series.py")
# ---- starts: a one-page print of each program beside its peers ----
# bench_start LABEL COMMAND...: the median of three warm runs (one untimed first) in a folder of
# its own, as "seconds MB".
bench_start() {
  local label=$1 dir runs=() i
  shift
  dir=$(mktemp -d "${TMPDIR:-/tmp}/qv-bench-start.XXXXXX")
  mkdir -p "$dir"/{config,data,cache,state,run,out}
  chmod 700 "$dir/run"
  cp "$start_dir"/* "$dir/" 2>/dev/null || true
  local env=(env -u DISPLAY -u QV_CONFIG_DIR -u QV_TEST_PROFILE HOME="$dir" XDG_CONFIG_HOME="$dir/config"
             XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/run")
  if ! (cd "$dir" && "${env[@]}" "$@" >/dev/null 2>&1); then
    failed+=("start of $label")
    rm -rf "$dir"
    return
  fi
  for i in 1 2 3; do
    (cd "$dir" && "${env[@]}" /usr/bin/time -f '%e %M' -o "$dir/time.txt" "$@" >/dev/null 2>&1) || true
    runs+=("$(cat "$dir/time.txt")")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p |
    awk -v l="$label" '{ printf "  %-34s %6.3f s %6.0f MB\n", l, $1, $2 / 1024 }'
  rm -rf "$dir"
}
echo "== starts: a one-page print, median of three warm runs"
start=$SECONDS
start_dir=$(mktemp -d "${TMPDIR:-/tmp}/qv-bench-files.XXXXXX")
root=$PWD
if /usr/bin/python3 - "$start_dir" <<'PY'
import sys, docx, openpyxl
d = sys.argv[1]
letter = docx.Document()
letter.add_heading('A letter', 1)
for i in range(12):
    letter.add_paragraph('Paragraph %d of a one-page letter, long enough to wrap onto a second line at the page margins.' % (i + 1))
letter.save(d + '/letter.docx')
book = openpyxl.Workbook()
sheet = book.active
for r in range(1, 41):
    for c in range(1, 7):
        sheet.cell(r, c, r * c)
    sheet.cell(r, 7, '=SUM(A%d:F%d)' % (r, r))
book.save(d + '/sheet.xlsx')
PY
then
  # A short presentation the suite writes itself (three slides; python-pptx is not needed),
  # its registrations kept in a profile of its own.
  (cd "$start_dir" && env -u QV_CONFIG_DIR HOME="$start_dir/.profile" XDG_CONFIG_HOME="$start_dir/.profile" \
     "$root/build-opt/bin/qvshow_make_sample" slide.pptx slide.txt >/dev/null 2>&1) || true
  rm -rf "$start_dir/.profile" "$start_dir/slide.txt"
  office=()
  [ -n "${QV_BENCH_SOFFICE_PROFILE:-}" ] && office=("-env:UserInstallation=file://$QV_BENCH_SOFFICE_PROFILE")
  bench_start "qvcalc /p sheet.xlsx" "$PWD/build-opt/bin/qvcalc" /p sheet.xlsx
  [ -x /usr/bin/ssconvert ] && bench_start "ssconvert sheet.xlsx" /usr/bin/ssconvert sheet.xlsx out/sheet.pdf
  bench_start "qvwrite /p letter.docx" "$PWD/build-opt/bin/qvwrite" /p letter.docx
  if [ -x /usr/bin/abiword ]; then
    bench_start "abiword letter.docx" /usr/bin/abiword --to=pdf --to-name=out/letter.pdf letter.docx
  else
    echo "  AbiWord is not installed (/usr/bin/abiword): ssconvert's start stands beside qvwrite's"
  fi
  if [ -f "$start_dir/slide.pptx" ]; then
    bench_start "qvshow /p slide.pptx (3 slides)" "$PWD/build-opt/bin/qvshow" /p slide.pptx
  fi
  if [ -x /usr/bin/soffice ]; then
    for f in sheet.xlsx letter.docx slide.pptx; do
      [ -f "$start_dir/$f" ] || continue
      bench_start "soffice $f" /usr/bin/soffice "${office[@]}" --headless --norestore --convert-to pdf --outdir out "$f"
    done
  fi
else
  failed+=("starts: the one-page files could not be written (python3-docx, python3-openpyxl)")
fi
rm -rf "$start_dir"
took+=("$((SECONDS - start)) starts")
echo "== seconds each, longest first ($((SECONDS - run_start)) s in all)"
printf '%s\n' "${took[@]}" | sort -rn | head -15
if [ ${#failed[@]} -ne 0 ]; then
  echo "Benchmarks that failed:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
