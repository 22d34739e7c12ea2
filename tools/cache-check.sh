#!/usr/bin/env bash
# Shows that a second checkout in another folder builds from the compiler cache, as CI's fresh
# clone does: clones the commit twice into a temporary folder, builds the test command's passes
# (nothing is run) in the first with an empty private cache, then in the second, and prints the
# second build's hit rate. Fails when it is 90% or less.
#
#   bash tools/cache-check.sh [commit]     (default HEAD)
# QV_SKIP_OPTIMISED=1 / QV_SKIP_SANITIZERS=1 leave passes out; QV_JOBS sets the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-cache-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Two clones at different depths and names.
first="$tmp/first/orvanta"
second="$tmp/elsewhere/deeper/second-clone"
for dir in "$first" "$second"; do
  git clone -q --no-checkout "$PWD" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
done

export CCACHE_DIR="$tmp/cache"
export QV_BUILD_ONLY=1
build() { # build <checkout> <log>: the test command's builds, timed
  local t=$SECONDS
  if ! bash "$1/tools/test.sh" >"$2" 2>&1; then
    tail -n 30 "$2" >&2
    echo "cache-check: the build in $1 failed" >&2
    exit 1
  fi
  echo $((SECONDS - t))
}

echo "Building $commit in $first (empty cache)..."
cold=$(build "$first" "$tmp/first.log")
echo "Building it again in $second..."
export CCACHE_STATSLOG="$tmp/second.stats"
warm=$(build "$second" "$tmp/second.log")
read -r hits misses < <(qv_cache_counts "$CCACHE_STATSLOG")
total=$((hits + misses))
if [ "$total" -eq 0 ]; then
  echo "cache-check: no compilation went through ccache" >&2
  exit 1
fi
rate=$((1000 * hits / total))
printf 'first checkout: %d s; second checkout: %d s, %d of %d compilations from the cache (%d.%d%%)\n' \
  "$cold" "$warm" "$hits" "$total" $((rate / 10)) $((rate % 10))
if [ "$rate" -le 900 ]; then
  echo "cache-check: the hit rate must be above 90%" >&2
  exit 1
fi
