#!/usr/bin/env bash
# Proves that a clone builds on its own: copies the checkout's tracked files into a fresh
# temporary folder (nothing beside it: no ../shared, no build folder), configures the whole suite
# there and checks that every input of its build (a schema, a table, a source) is either in the
# copy, made by the build or the system's; and that no tracked file reads from ../shared other
# than the optional outside corpus.
#
#   bash tools/clone-check.sh [checkout]     (CTest runs it as clone_builds_alone)
# Exit status 77 (skipped) when the checkout is not a git work tree.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "clone-check: $root is not a git work tree; nothing to copy" >&2
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-clone.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
# Tracked files as they stand in the work tree (a file deleted but not yet staged is left out).
git -C "$root" ls-files -z --cached | (cd "$root" && xargs -0 -r cp --parents -P -t "$work/src" 2>/dev/null || true)
for f in CMakeLists.txt cmake/Qv.cmake; do
  [ -f "$work/src/$f" ] || { echo "clone-check: copying the tree failed ($f missing)" >&2; exit 1; }
done

if ! cmake -S "$work/src" -B "$work/build" -G Ninja -DQV_COMPONENTS= -DQV_HEADER_CHECK=OFF \
       -DCMAKE_BUILD_TYPE=Debug >"$work/configure.log" 2>&1; then
  echo "clone-check: configuring a copy of the tree with nothing beside it failed:" >&2
  tail -n 30 "$work/configure.log" >&2
  exit 1
fi
# Every input of the build that the build does not make must be in the copy (or the system's).
ninja -C "$work/build" -t inputs all >"$work/inputs.txt"
missing=$(grep '^/' "$work/inputs.txt" | grep -v "^$work/build/" | while IFS= read -r f; do
  case "$f" in
    "$work/src/"*) [ -e "$f" ] || echo "$f" ;;
    "$work/"*) echo "$f" ;; # beside the tree
    *) [ -e "$f" ] || echo "$f" ;;
  esac
done)
if [ -n "$missing" ]; then
  echo "clone-check: the build of a copy of the tree needs files that are not in it:" >&2
  echo "$missing" | sed "s|^$work/|  <temporary folder>/|" | head -n 20 >&2
  exit 1
fi
# Tests and scripts read nothing beside the checkout but the optional outside corpus.
# A sibling folder named in a path, written whole or in parts joined by the build or a test.
if beside=$(git -C "$root" grep -n -I -E -e '\.\./shared/' -e '"\.\."[[:space:]]*[/,][[:space:]]*"shared"' \
              -- ':!*.md' ':!tools/clone-check.sh' | grep -v '\.\./shared/corpus'); then
  echo "clone-check: files of the tree read from ../shared (only ../shared/corpus, skipped when absent, may):" >&2
  echo "$beside" >&2
  exit 1
fi
echo "clone-check: a copy of the tree configures, and its build needs nothing beside it"
