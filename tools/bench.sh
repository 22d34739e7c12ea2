#!/usr/bin/env bash
# The benchmark command: builds the optimised configuration (build-opt/, shared with the
# test command) and runs every benchmark; each prints the outside peer's figure for the same
# work beside its own. Arguments go to every benchmark (e.g. --benchmark_filter=Png).
# Then the spreadsheet opens and prints a book of formulas without cached values beside
# LibreOffice and Gnumeric, with each one's time and peak memory (support/qvcells/bench/book.py;
# QV_BOOK_FORMULAS sets its sizes, default 10000,100000; empty skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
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
book_sizes=${QV_BOOK_FORMULAS-10000,100000}
targets=("${benches[@]}")
[ -n "$book_sizes" ] && targets+=(qvcalc)
cmake --build build-opt -j "$QV_JOBS" --target "${targets[@]}"
status=0
for b in "${benches[@]}"; do
  echo "== $b"
  "build-opt/bin/$b" "$@" || status=1
done
if [ -n "$book_sizes" ]; then
  echo "== recalculation of a book (open and print)"
  /usr/bin/python3 support/qvcells/bench/book.py --formulas "$book_sizes" --qvcalc build-opt/bin/qvcalc || status=1
fi
exit $status
