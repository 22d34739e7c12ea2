#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then does the same under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, with the libFuzzer targets).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
qv_install_missing "${QV_BUILD_PACKAGES[@]}" "${QV_PEER_PACKAGES[@]}"

jobs=$(nproc)
start=$SECONDS

# A test that fails once and then passes is reported by CTest and named in its log; it does not
# fail the run on its own.
retry=(--repeat until-pass:2)

echo "== build (gcc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$jobs"
echo "== tests (gcc)"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 900 "${retry[@]}"

if [ "${QV_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== build (clang, address and undefined-behaviour sanitizers, libFuzzer)"
  CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DQV_SANITIZE=ON -DQV_FUZZ=ON >/dev/null
  cmake --build build-san -j "$jobs"
  echo "== tests (sanitizers)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-san -j "$jobs" --output-on-failure --timeout 900 "${retry[@]}"
fi
echo "== all done in $((SECONDS - start)) s"
