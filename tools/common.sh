# Sourced by the build scripts (test, benchmark, fuzz and cache-check commands): one compiler
# cache for every checkout, and the build configurations they share, so that the benchmark and
# fuzz commands reuse the test command's build folders. Run from the source root.

QV_JOBS=${QV_JOBS:-$(nproc)}

# One ccache for every checkout and build folder, in the user's cache folder (ccache's default
# place, ~/.cache/ccache, unless the user's configuration says otherwise).
qv_cache_setup() {
  # Absolute paths below the checkout become relative before hashing, and the build folder's own
  # path is left out of the key: a second clone elsewhere compiles to the same keys.
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  # Room for the three configurations (about 2 GB today); a limit the user set stays.
  if ccache -p 2>/dev/null | grep -q '^(default) max_size'; then
    export CCACHE_MAXSIZE=20G
  fi
}

# qv_configure debug|optimised|san: configures that build folder for the whole suite.
#   debug      build/      GCC, the tests' configuration
#   optimised  build-opt/  GCC, RelWithDebInfo (-O2 -g1): the warnings only the optimiser finds;
#                          the benchmarks
#   san      build-san/      clang, AddressSanitizer + UndefinedBehaviorSanitizer, libFuzzer
# Each public header is compiled on its own in debug only: the others add nothing there.
qv_configure() {
  local common=(-G Ninja -DQV_COMPONENTS=)
  case "$1" in
    debug)
      cmake -S . -B build "${common[@]}" -DCMAKE_BUILD_TYPE=Debug -DQV_HEADER_CHECK=ON ;;
    optimised)
      cmake -S . -B build-opt "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_HEADER_CHECK=OFF ;;
    san)
      CC=clang CXX=clang++ cmake -S . -B build-san "${common[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DQV_HEADER_CHECK=OFF -DQV_SANITIZE=ON -DQV_FUZZ=ON \
        -DQV_FUZZ_SECONDS="${QV_FUZZ_SECONDS:-5}" ;;
    *)
      echo "qv_configure: unknown configuration $1" >&2
      return 2 ;;
  esac
}

# qv_cache_counts <stats log>: "hits misses" of the compilations ccache logged to that file
# (CCACHE_STATSLOG). A log of its own keeps other builds sharing the cache out of the figure.
qv_cache_counts() {
  awk '$0 == "direct_cache_hit" || $0 == "preprocessed_cache_hit" { h++ }
       $0 == "cache_miss" { m++ }
       END { print h + 0, m + 0 }' "$1" 2>/dev/null || echo 0 0
}
