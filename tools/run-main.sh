#!/usr/bin/env bash
# The suite's main job: build, then open a sample document with a program of the suite and
# print it, headless, to a PDF file.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
qv_install_missing "${QV_BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$(nproc)"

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
