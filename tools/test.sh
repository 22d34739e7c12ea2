#!/usr/bin/env bash
# The test command. Installs what is missing, then runs three passes:
#   1. GCC, Debug, -Werror: builds everything and runs every test (fuzz targets replay their
#      seeds and kept inputs);
#   2. GCC, RelWithDebInfo, -Werror: builds everything optimised and runs nothing, for the
#      warnings only the optimiser finds (the benchmarks are built here; tools/bench.sh runs them);
#   3. clang with AddressSanitizer and UndefinedBehaviorSanitizer: builds everything and runs the
#      tests where outside bytes come in or go out (the rule is below, at the pass); each
#      libFuzzer target replays its inputs, then mutates for a few seconds under memory limits
#      (tools/fuzz.sh runs them for longer).
# The passes share one compiler cache with every other checkout (tools/common.sh).
#
# QV_JOBS=<n>             parallel build jobs (default: every core)
# QV_TEST_JOBS=<n>        parallel tests (default: twice QV_JOBS: many tests spend most of their
#                         time waiting for a peer program to start, which a second test fills)
# QV_SKIP_OPTIMISED=1     skips pass 2;  QV_SKIP_SANITIZERS=1 skips pass 3
# QV_BUILD_ONLY=1         builds the passes and runs no test (tools/cache-check.sh)
# QV_FUZZ_SECONDS=<n>     mutation time of each fuzz target in pass 3 (default 5)
# QV_SANITIZE_ALL=1       pass 3 runs every test, also those of the user interface
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests run headless; those of the display start displays of their own. On a desktop the
# tests' windows and message boxes went to the user's display, where they waited for a click.
unset DISPLAY
source tools/deps.sh
source tools/common.sh
qv_install_missing "${QV_BUILD_PACKAGES[@]}" "${QV_PEER_PACKAGES[@]}"
qv_cache_setup

start=$SECONDS
times_file=$(mktemp "${TMPDIR:-/tmp}/qv-times.XXXXXX")
scratch=("$times_file")
# Everything the run's builds, tests and programs put in the temporary folder goes in one of its
# own, removed at the end: a test killed by its time limit leaves nothing in the machine's /tmp.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-test-run.XXXXXX")
trap 'rm -f "${scratch[@]}"; rm -rf "$run_tmp"' EXIT
export TMPDIR=$run_tmp
# The compilations of this run, for its hit rate (a caller may name the log).
if [ -z "${CCACHE_STATSLOG:-}" ]; then
  CCACHE_STATSLOG=$(mktemp "${TMPDIR:-/tmp}/qv-ccache-stats.XXXXXX")
  scratch+=("$CCACHE_STATSLOG")
fi
export CCACHE_STATSLOG
summary=()

# User + system time of every program this shell has waited for, in hundredths of a second.
# (`times` must run in this shell: a subshell starts its children's account at zero.)
cpu_so_far() {
  awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, a, "m"); t += a[1] * 60 + a[2] }
                 printf "%d\n", t * 100 }' "$times_file"
}

# The timings of the steps so far, and the CPU time of the whole command.
report() {
  echo "== $1 in $((SECONDS - start)) s"
  printf '%s\n' "${summary[@]}"
  read -r hits misses < <(qv_cache_counts "$CCACHE_STATSLOG")
  if [ $((hits + misses)) -gt 0 ]; then
    echo "  compiler cache: $hits hits, $misses misses ($((100 * hits / (hits + misses)))% hits)"
  fi
  # The second line of `times`: user and system time of every program the command ran.
  times >"$times_file"
  echo "  CPU time (user, system): $(tail -n 1 "$times_file")"
}

# step <title> <command...>: runs one step and notes its wall-clock and CPU time; a step that
# fails ends the command, after the timings so far.
step() {
  local title=$1 t=$SECONDS before after rc=0
  shift
  echo "== $title"
  times >"$times_file"
  before=$(cpu_so_far)
  "$@" || rc=$?
  times >"$times_file"
  after=$(cpu_so_far)
  summary+=("$(printf '  %-44s %5d s wall %7.1f CPU-min%s' "$title" $((SECONDS - t)) \
                 "$(awk -v c=$((after - before)) 'BEGIN { print c / 6000 }')" \
                 "$([ $rc -eq 0 ] || echo ", failed ($rc)")")")
  if [ $rc -ne 0 ]; then
    report "failed"
    exit $rc
  fi
}

quiet() { "$@" >/dev/null; }

run_tests() {
  [ "${QV_BUILD_ONLY:-0}" = "1" ] && return 0
  # A test that fails once and then passes is reported by CTest and named in its log; it does
  # not fail the run on its own.
  local dir=$1
  shift
  ctest --test-dir "$dir" -j "${QV_TEST_JOBS:-$((2 * QV_JOBS))}" --output-on-failure --timeout 900 \
    --repeat until-pass:2 "$@"
}

step "configure (gcc, debug)" quiet qv_configure debug
step "build (gcc, debug)" cmake --build build -j "$QV_JOBS"
# Both test passes run the unit tests in shards, each test program once for a group of its
# tests (tools/run_tests.py): a process's start-up and static set-up cost more than most tests
# (in Debug the shards take half the CPU time of one process per test). Each shard has a fresh
# profile of its own; a test that fails in its shard runs again alone. CTest then runs the rest
# (fuzz replays, program runs, scripts).
shards() {
  [ "${QV_BUILD_ONLY:-0}" = "1" ] && return 0
  local dir=$1 rest=$2
  shift 2
  /usr/bin/python3 tools/run_tests.py "$dir" --jobs "${QV_TEST_JOBS:-$((2 * QV_JOBS))}" \
    --rest "$rest" "$@"
}
rest_debug=$(mktemp "${TMPDIR:-/tmp}/qv-debug-rest.XXXXXX")
scratch+=("$rest_debug")
step "tests (gcc, debug: unit tests in shards)" shards build "$rest_debug"
step "tests (gcc, debug: fuzz replays, programs)" run_tests build -I "$rest_debug"

if [ "${QV_SKIP_OPTIMISED:-0}" != "1" ]; then
  step "configure (gcc, optimised)" quiet qv_configure optimised
  step "build (gcc, optimised; build only)" cmake --build build-opt -j "$QV_JOBS"
fi

if [ "${QV_SKIP_SANITIZERS:-0}" != "1" ]; then
  step "configure (clang, sanitizers, libFuzzer)" quiet qv_configure san
  step "build (clang, sanitizers, libFuzzer)" cmake --build build-san -j "$QV_JOBS"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The sanitizers watch where bytes from outside come in and where files go out. The pass runs
  # every fuzz target and every test except those of the user interface, which the Debug pass
  # runs alone: a test written below one of the folders of windows, views and dialogs that
  # follow, whose name speaks of no file, stream, clipboard, drop, picture, print or peer.
  # These were 1,262 of the 6,556 tests: 3.6 CPU-minutes in Debug, 14 under the sanitizers
  # (start-up and exit dominate such short tests there). The code that reads what a user opens,
  # pastes or drops keeps its sanitizer runs, as do the fuzz targets.
  ui_folders="apps/qvwrite/view|apps/qvwrite/dialogs|apps/qvcalc/views|apps/qvcalc/frame"
  ui_folders+="|apps/qvcalc/datadlg|apps/qvcalc/formatdlg|apps/qvshow/ui|libs/qvdialogs|libs/qvctrls"
  ui_folders+="|platform/mfcui|platform/user|support/qvtool|support/gridctrl|support/crystaledit"
  outside_bytes="Open|Save|Load|Read|Writ|Import|Export|File|Stream|Storag|Paste|Clipboard|Drop"
  outside_bytes+="|Drag|Transfer|Print|Pdf|Peer|LibreOffice|Html|Rtf|Docx|Xlsx|Pptx|Xls|Round|Pictur"
  outside_bytes+="|Image|Bitmap|Metafile|Emf|Wmf|Png|Jpeg|Ole|Embed|Link|Url"
  chosen=()
  if [ "${QV_SANITIZE_ALL:-0}" != "1" ]; then
    chosen=(--ui-folders "$ui_folders" --ui-words "$outside_bytes")
  fi
  # In shards as in Debug: under the sanitizers a process's start-up costs more still.
  rest=$(mktemp "${TMPDIR:-/tmp}/qv-san-rest.XXXXXX")
  scratch+=("$rest")
  step "tests (clang, sanitizers: unit tests in shards)" shards build-san "$rest" "${chosen[@]}"
  step "tests (clang, sanitizers: fuzz targets, programs)" run_tests build-san -I "$rest"
fi

report "all done"
