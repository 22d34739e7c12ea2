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
# Then books of one family of range formulas each (growing SUM, AVERAGE, SUMIF, COUNTIF and
# MATCH, and COUNTIF, SUMIF and MATCH over one shared range), each program three times, the
# median shown (book.py --families; QV_RANGE_ROWS sets the rows, default 10000 and with --full
# 10,000 and 65,536; empty skips them; a peer's run stops after QV_RANGE_PEER_TIMEOUT seconds,
# default 120: Gnumeric takes minutes on the growing ones of 65,536 rows).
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
qv_install_missing "${QV_BUILD_PACKAGES[@]}" "${QV_PEER_PACKAGES[@]}" time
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
echo "== seconds each, longest first ($((SECONDS - run_start)) s in all)"
printf '%s\n' "${took[@]}" | sort -rn | head -15
if [ ${#failed[@]} -ne 0 ]; then
  echo "Benchmarks that failed:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
