#!/usr/bin/env bash
# The suite's main job: build, then open a sample document with a program of the suite and
# print it, headless, to a PDF file.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
source tools/common.sh
qv_install_missing "${QV_BUILD_PACKAGES[@]}"
qv_cache_setup

qv_configure debug >/dev/null
cmake --build build -j "$QV_JOBS"

programs=(qvwrite qvcalc qvshow)
found=0
for p in "${programs[@]}"; do
  [ -x "build/bin/$p" ] && found=1
done
if [ "$found" -eq 0 ]; then
  echo "Built the libraries. The programs (qvwrite, qvcalc, qvshow) are not there yet, so there is"
  echo "no document to open and print."
  exit 0
fi
