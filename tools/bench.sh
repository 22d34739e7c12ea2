#!/usr/bin/env bash
# The benchmark command: builds the optimised configuration (build-opt/, shared with the
# test command) and runs every benchmark; each prints the outside peer's figure for the same
# work beside its own. Arguments go to every benchmark (e.g. --benchmark_filter=Png).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
source tools/common.sh
qv_install_missing "${QV_BUILD_PACKAGES[@]}" "${QV_PEER_PACKAGES[@]}"
qv_cache_setup

qv_configure optimised >/dev/null
mapfile -t benches < <(ninja -C build-opt -t targets all | sed -n 's/^\(bench_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
if [ ${#benches[@]} -eq 0 ]; then
  echo "There is no benchmark to build (is libbenchmark-dev installed?)." >&2
  exit 1
fi
cmake --build build-opt -j "$QV_JOBS" --target "${benches[@]}"
status=0
for b in "${benches[@]}"; do
  echo "== $b"
  "build-opt/bin/$b" "$@" || status=1
done
exit $status
