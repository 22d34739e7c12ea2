# Replays a fuzz target's seeds and kept inputs (the library's own, and those long runs found,
# in FINDINGS: globs joined by '|'); under libFuzzer then mutates for SECONDS. libFuzzer runs
# cap memory at MEMORY_MB, so that a reader sizing an allocation from a length in the file,
# beyond what the file holds, fails here instead of passing quietly.
file(GLOB crash_files ${CRASHES}/${NAME}-*)
set(seed_files)
if(IS_DIRECTORY ${SEEDS})
  file(GLOB seed_files ${SEEDS}/*)
endif()
set(finding_files)
string(REPLACE "|" ";" finding_globs "${FINDINGS}")
foreach(glob ${finding_globs})
  file(GLOB found ${glob})
  list(APPEND finding_files ${found})
endforeach()
set(files ${crash_files} ${finding_files} ${seed_files})

set(limits)
if(LIBFUZZER)
  set(limits -rss_limit_mb=${MEMORY_MB} -malloc_limit_mb=${MEMORY_MB})
endif()

if(files)
  execute_process(COMMAND ${EXE} ${limits} ${files} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NAME}: replay failed (${rc})")
  endif()
endif()

if(LIBFUZZER)
  if(NOT SECONDS GREATER 0)
    return()
  endif()
  string(RANDOM LENGTH 8 tag)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz_work_${NAME}_${tag})
  file(MAKE_DIRECTORY ${work})
  if(seed_files)
    file(COPY ${seed_files} DESTINATION ${work})
  endif()
  # A fixed seed: the same commit mutates the same way, so a failure here reproduces (the long,
  # random runs are tools/fuzz.sh's).
  execute_process(COMMAND ${EXE} -seed=1 -max_total_time=${SECONDS} -timeout=30 ${limits}
                          -print_final_stats=0 -artifact_prefix=${work}/ ${work}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NAME}: the fuzzer found a failing input, kept under ${work}")
  endif()
  file(REMOVE_RECURSE ${work})
elseif(NOT files)
  execute_process(COMMAND ${EXE} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NAME}: empty input failed (${rc})")
  endif()
endif()
