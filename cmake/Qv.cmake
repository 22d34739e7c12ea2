# Helpers that make a library with its tests, fuzz targets and benchmarks a few lines.
#
#   qv_add_library(<target> [SHARED|STATIC|MODULE] [SOURCES f...] [LINKS t...]
#                  [PRIVATE_LINKS t...] [SYSTEM p...])
#     Sources default to every .cpp below the calling folder outside tests/.  LINKS are
#     other targets of the tree (public), SYSTEM are outside libraries (private).
#   qv_add_tests(<target> [SOURCES f...] [LINKS t...])
#     GoogleTest executable <target>_tests from tests/*.cpp (default); its tests reach CTest.
#     A program's tests are built after it and run it; they do not link it.
#   qv_add_fuzzer(<name> SOURCE f [LINKS t...] [FINDINGS glob...])
#     libFuzzer target with QV_FUZZ, else a replay driver; either way CTest replays the kept
#     inputs tests/data/fuzz/<name>-*, the seeds in tests/data/fuzz/<name>/ and the files FINDINGS
#     names (globs, relative to tests/data/fuzz/ unless absolute: another target's kept inputs).
#     Under libFuzzer it then mutates for QV_FUZZ_SECONDS, with memory limits; tools/fuzz.sh runs
#     every target longer.
#   qv_add_benchmark(<name> SOURCES f... [LINKS t...])
#     Google Benchmark executable, built only in optimised builds (QV_BENCHMARKS) and never run
#     by CTest: tools/bench.sh runs them.
#   qv_add_program(<target> [SOURCES f...] [LINKS t...])
#   qv_add_resources(<target> <script>)
#     Adds a resource script to the target; all its scripts compile together (tools/qvrc.py) into
#     one resource table. The target links platform_win.
#   qv_add_typelib(<target> <description.tld>)
#     Compiles a type-library description (tools/qvtlb.py) into the target's resources as
#     "TYPELIB" 1; the compiled library is also left in the build folder as <name>.tlb.
#   qv_add_bundle(<target> <file name> <script>...)
#     A resource library: the scripts compile together into the bundle <file name> beside the
#     programs, which LoadLibrary maps by name as data. <target> builds it.

set(QV_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(QV_ROOT ${QV_ROOT} ABSOLUTE)
set(QV_CORPUS_DIR ${QV_ROOT}/../shared/corpus)
get_filename_component(QV_CORPUS_DIR ${QV_CORPUS_DIR} ABSOLUTE)
# The public reference data the generators and tests read (schemas, preset geometry).
set(QV_OOXML_DATA_DIR ${QV_ROOT}/data/ooxml)
if(NOT EXISTS ${QV_OOXML_DATA_DIR}/presetShapeDefinitions.xml OR NOT EXISTS ${QV_OOXML_DATA_DIR}/sml.xsd)
  message(FATAL_ERROR "The OOXML reference data is missing from ${QV_OOXML_DATA_DIR}")
endif()

option(QV_HEADER_CHECK "Compile each public header on its own" ON)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(_qv_optimised ON)
else()
  set(_qv_optimised OFF)
endif()
option(QV_BENCHMARKS "Build the benchmarks (their figures mean something only optimised)" ${_qv_optimised})
set(QV_FUZZ_SECONDS 5 CACHE STRING "Seconds each libFuzzer target mutates in its CTest run")
set(QV_FUZZ_MEMORY_MB 512 CACHE STRING
    "libFuzzer's -rss_limit_mb and -malloc_limit_mb in CTest runs: a reader that asks for more fails")

function(qv_project_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QV_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${QV_ROOT}>)
endfunction()

function(_qv_default_sources out)
  # Filtered on paths inside the folder: a checkout under a folder named "tests" or "bench"
  # keeps its sources.
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "(^|/)(tests|bench)/")
  list(TRANSFORM srcs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(qv_add_library target)
  cmake_parse_arguments(A "SHARED;STATIC;MODULE" "" "SOURCES;LINKS;PRIVATE_LINKS;SYSTEM" ${ARGN})
  if(NOT A_SOURCES)
    _qv_default_sources(A_SOURCES)
  endif()
  if(NOT A_SOURCES)
    message(STATUS "${target}: no sources yet, not built")
    return()
  endif()
  set(kind SHARED)
  if(A_STATIC)
    set(kind STATIC)
  elseif(A_MODULE)
    set(kind MODULE)
  endif()
  add_library(${target} ${kind} ${A_SOURCES})
  qv_project_options(${target})
  if(A_LINKS)
    target_link_libraries(${target} PUBLIC ${A_LINKS})
  endif()
  if(A_PRIVATE_LINKS)
    target_link_libraries(${target} PRIVATE ${A_PRIVATE_LINKS})
  endif()
  if(A_SYSTEM)
    target_link_libraries(${target} PRIVATE ${A_SYSTEM})
  endif()
  # Shared libraries resolve every symbol at link time: a missing definition is a build error.
  if(NOT kind STREQUAL "STATIC" AND NOT QV_SANITIZE AND NOT QV_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  _qv_record_links(${target} "${A_LINKS};${A_PRIVATE_LINKS}")
  _qv_header_check(${target})
endfunction()

# Each public header must compile on its own, included first, with what a user of its library
# gets. A source of a library that includes the header first already compiles it so when the
# library's sources get nothing more than its users (no definitions, include folders or links of
# their own): such headers are checked there (the sources follow the rule of their own header
# first). Every other header gets a unit of its own, compiled with the library's users' flags.
# Each header is checked once, by the first library of its folder (or of a folder below) that
# globs it. The units are chosen at the end of the folder, once the libraries' sources and
# settings are known; the target exists now, for dependencies on it.
function(_qv_header_check target)
  if(NOT QV_HEADER_CHECK)
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER headers EXCLUDE REGEX "(^|/)(tests|bench)/")
  list(TRANSFORM headers PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(NOT headers)
    return()
  endif()
  add_library(${target}_header_check OBJECT)
  qv_project_options(${target}_header_check)
  target_link_libraries(${target}_header_check PRIVATE ${target})
  set_property(DIRECTORY APPEND PROPERTY QV_HEADER_LIBRARIES ${target})
  # A deferred call reads its arguments' variables when it runs: the values are written in now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _qv_header_check_units [[${target}]] [[${headers}]])")
endfunction()

# Whether the library's sources compile with something its users do not get.
function(_qv_has_own_settings library out)
  set(own FALSE)
  get_target_property(defs ${library} COMPILE_DEFINITIONS)
  if(defs)
    set(own TRUE)
  endif()
  foreach(pair "INCLUDE_DIRECTORIES;INTERFACE_INCLUDE_DIRECTORIES" "LINK_LIBRARIES;INTERFACE_LINK_LIBRARIES")
    list(GET pair 0 mine)
    list(GET pair 1 theirs)
    get_target_property(a ${library} ${mine})
    get_target_property(b ${library} ${theirs})
    if(NOT a)
      continue()
    endif()
    if(NOT b)
      set(b "")
    endif()
    foreach(item ${a})
      if(NOT item IN_LIST b)
        set(own TRUE)
      endif()
    endforeach()
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

function(_qv_first_included out)
  get_property(libraries DIRECTORY PROPERTY QV_HEADER_LIBRARIES)
  set(found)
  foreach(library ${libraries})
    # A setting of the library's own could hide what its users would miss.
    _qv_has_own_settings(${library} own)
    if(own)
      continue()
    endif()
    get_target_property(dir ${library} SOURCE_DIR)
    get_target_property(srcs ${library} SOURCES)
    foreach(src ${srcs})
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${src})
        set(src ${dir}/${src})
      endif()
      if(NOT EXISTS ${src})
        continue()
      endif()
      file(STRINGS ${src} first REGEX "^[ \t]*#" LIMIT_COUNT 1)
      if(first MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(inc ${CMAKE_MATCH_1})
        get_filename_component(src_dir ${src} DIRECTORY)
        foreach(candidate ${QV_ROOT}/${inc} ${src_dir}/${inc})
          get_filename_component(candidate ${candidate} ABSOLUTE)
          if(EXISTS ${candidate})
            list(APPEND found ${candidate})
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_qv_header_check_units target headers)
  get_property(checked GLOBAL PROPERTY QV_HEADERS_CHECKED)
  _qv_first_included(first)
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/header_check)
  set(srcs)
  foreach(h ${headers})
    if(h IN_LIST checked)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY QV_HEADERS_CHECKED ${h})
    if(h IN_LIST first)
      continue()
    endif()
    file(RELATIVE_PATH rel ${QV_ROOT} ${h})
    string(MAKE_C_IDENTIFIER ${rel} id)
    _qv_write_if_changed(${gen_dir}/${id}.cpp "#include \"${rel}\"\n")
    list(APPEND srcs ${gen_dir}/${id}.cpp)
  endforeach()
  if(NOT srcs)
    # Every header is checked by a source or by a library before this one.
    _qv_write_if_changed(${gen_dir}/${target}_none.cpp "// Its headers are checked elsewhere.\n")
    set(srcs ${gen_dir}/${target}_none.cpp)
  endif()
  target_sources(${target}_header_check PRIVATE ${srcs})
endfunction()

# Writes <file> only when its text changes, so that a new configure recompiles nothing.
function(_qv_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

function(qv_add_program target)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;SYSTEM" ${ARGN})
  if(NOT A_SOURCES)
    _qv_default_sources(A_SOURCES)
  endif()
  add_executable(${target} ${A_SOURCES})
  qv_project_options(${target})
  target_link_libraries(${target} PRIVATE ${A_LINKS} ${A_SYSTEM})
  _qv_record_links(${target} "${A_LINKS}")
endfunction()

function(_qv_record_links target links)
  file(RELATIVE_PATH folder ${QV_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" "," links "${links}")
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES "${target}|${folder}|${links}")
endfunction()

function(qv_add_tests target)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;SYSTEM" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT A_SOURCES OR NOT TARGET ${target})
    return()
  endif()
  set(exe ${target}_tests)
  add_executable(${exe} ${A_SOURCES})
  qv_project_options(${exe})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # A program's tests run it as a program: built first, never linked.
    add_dependencies(${exe} ${target})
    set(linked "")
  else()
    set(linked ${target})
  endif()
  target_link_libraries(${exe} PRIVATE ${linked} ${A_LINKS} ${A_SYSTEM} qv_test_main Threads::Threads)
  _qv_add_paths(${exe})
  # Each test process makes a fresh profile of its own (tools/testmain), so tests never touch
  # the real user's configuration nor each other's.
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${target}."
    PROPERTIES LABELS ${target} TIMEOUT 600)
endfunction()

# The main of every test program: GoogleTest on a fresh profile of its own.
function(qv_test_main_library)
  if(TARGET qv_test_main)
    return()
  endif()
  add_library(qv_test_main STATIC ${QV_ROOT}/tools/testmain/TestMain.cpp)
  qv_project_options(qv_test_main)
  target_link_libraries(qv_test_main PUBLIC GTest::gtest)
endfunction()

function(qv_add_fuzzer name)
  cmake_parse_arguments(A "" "SOURCE" "LINKS;SYSTEM;FINDINGS" ${ARGN})
  set(exe fuzz_${name})
  if(QV_FUZZ)
    add_executable(${exe} ${A_SOURCE})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${exe} ${A_SOURCE} ${QV_ROOT}/tools/fuzz/ReplayMain.cpp)
  endif()
  qv_project_options(${exe})
  target_link_libraries(${exe} PRIVATE ${A_LINKS} ${A_SYSTEM})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/fuzz/${name})
  set(crashes ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/fuzz)
  set(findings)
  foreach(glob ${A_FINDINGS})
    if(NOT IS_ABSOLUTE ${glob})
      set(glob ${crashes}/${glob})
    endif()
    list(APPEND findings ${glob})
  endforeach()
  string(REPLACE ";" "|" findings "${findings}")
  # Replays the seeds and every kept input; with libFuzzer also mutates briefly.
  add_test(NAME fuzz_${name}_replay
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${exe}> -DSEEDS=${seeds}
                   -DCRASHES=${crashes} "-DFINDINGS=${findings}" -DNAME=${name}
                   -DLIBFUZZER=${QV_FUZZ} -DSECONDS=${QV_FUZZ_SECONDS} -DMEMORY_MB=${QV_FUZZ_MEMORY_MB}
                   -P ${QV_ROOT}/cmake/RunFuzz.cmake)
  # As the unit tests: the classes registered in the real user's store (by programs run there)
  # would stand in for the targets' own test classes.
  set_tests_properties(fuzz_${name}_replay PROPERTIES LABELS fuzz TIMEOUT 600
                       ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testhome/config")
  # tools/fuzz.sh finds every target through this list.
  set_property(GLOBAL APPEND PROPERTY QV_FUZZERS "${name}|$<TARGET_FILE:${exe}>|${seeds}")
endfunction()

function(qv_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;SYSTEM" ${ARGN})
  if(NOT benchmark_FOUND OR NOT QV_BENCHMARKS)
    return()
  endif()
  add_executable(bench_${name} ${A_SOURCES})
  qv_project_options(bench_${name})
  target_link_libraries(bench_${name} PRIVATE ${A_LINKS} ${A_SYSTEM} benchmark::benchmark)
  _qv_add_paths(bench_${name})
endfunction()

# Where a test or benchmark program finds its files (cmake/QvPaths.h). The absolute paths go
# into one small generated source of the program instead of the flags of every source, so the
# other objects are the same in every checkout and come from the compiler cache.
function(_qv_add_paths exe)
  set(values
    qv_test_data_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/data
    qv_corpus_dir ${QV_CORPUS_DIR}
    qv_bin_dir ${CMAKE_BINARY_DIR}/bin
    qv_source_root ${QV_ROOT})
  set(content "// Generated by cmake/Qv.cmake: where ${exe} finds its files.\n")
  while(values)
    list(POP_FRONT values var path)
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(APPEND content "extern \"C\" const char ${var}[] = \"${path}\";\n")
  endwhile()
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${exe}_paths.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "${content}" @ONLY)
  target_sources(${exe} PRIVATE ${src})
  target_compile_options(${exe} PRIVATE -include ${QV_ROOT}/cmake/QvPaths.h)
endfunction()

# qv_path_definitions(<target> NAME path [NAME path ...]): NAME in the target's sources is a path
# of this checkout or build (generator expressions allowed), as the paths of cmake/QvPaths.h are:
# the sources see an array declared in a generated header that reads the same in every checkout,
# and the value lives in one small generated source, so that the objects of a second checkout
# come from the compiler cache. NAME is not a string literal: write std::string(NAME) + "/file".
function(qv_path_definitions target)
  set(values ${ARGN})
  while(values)
    list(POP_FRONT values name path)
    string(TOLOWER "qv_path_${name}" var)
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    set(header ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths/${name}.h)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths/${name}.cpp)
    file(CONFIGURE OUTPUT ${header} CONTENT
         "// Generated by cmake/Qv.cmake: a path of ${target}'s build, in ${name}.cpp beside this.\n#pragma once\nextern \"C\" const char ${var}[];\n#define ${name} ${var}\n" @ONLY)
    file(GENERATE OUTPUT ${source} CONTENT
         "// Generated by cmake/Qv.cmake.\nextern \"C\" const char ${var}[] = \"${path}\";\n")
    target_sources(${target} PRIVATE ${source})
    target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
  endwhile()
endfunction()

function(qv_add_resources target script)
  get_filename_component(script ${script} ABSOLUTE)
  get_target_property(scripts ${target} QV_RESOURCE_SCRIPTS)
  if(NOT scripts)
    set(scripts)
    # All scripts of a module compile into one table, once the folder has named them all.
    # (A deferred call's arguments are read when it runs, so the name is written in now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _qv_compile_resources [[${target}]])")
  endif()
  list(APPEND scripts ${script})
  set_target_properties(${target} PROPERTIES QV_RESOURCE_SCRIPTS "${scripts}")
endfunction()

function(_qv_compile_resources target)
  get_target_property(scripts ${target} QV_RESOURCE_SCRIPTS)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_res.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${QV_PYTHON} ${QV_ROOT}/tools/qvrc.py ${scripts} -o ${out} --depfile ${out}.d
    DEPENDS ${scripts} ${QV_ROOT}/tools/qvrc.py
    DEPFILE ${out}.d
    COMMENT "Compiling resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()

function(qv_add_typelib target description)
  get_filename_component(description ${description} ABSOLUTE)
  get_filename_component(name ${description} NAME_WE)
  set(tlb ${CMAKE_CURRENT_BINARY_DIR}/${name}.tlb)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_typelib.qvrc)
  add_custom_command(OUTPUT ${tlb} ${script}
    COMMAND ${QV_PYTHON} ${QV_ROOT}/tools/qvtlb.py ${description} -o ${tlb} --script ${script}
    DEPENDS ${description} ${QV_ROOT}/tools/qvtlb.py
    COMMENT "Compiling the type library ${name}")
  qv_add_resources(${target} ${script})
endfunction()

# The programs' application and document icons, drawn at build time by tools/appicons.py into
# a folder of the current build folder; sets <script> to the resource script naming them. One
# drawing a folder, however many targets take it.
function(qv_program_icons script folder)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${folder})
  set(${script} ${out}/appicons.qvrc PARENT_SCOPE)
  get_property(made DIRECTORY PROPERTY QV_PROGRAM_ICONS)
  if(NOT folder IN_LIST made)
    set_property(DIRECTORY APPEND PROPERTY QV_PROGRAM_ICONS ${folder})
    add_custom_command(OUTPUT ${out}/appicons.qvrc
      COMMAND ${QV_PYTHON} ${QV_ROOT}/tools/appicons.py ${out} ${ARGN}
      DEPENDS ${QV_ROOT}/tools/appicons.py
      COMMENT "Drawing the icons of ${ARGN}")
  endif()
endfunction()

function(qv_add_bundle target file)
  set(scripts)
  foreach(script ${ARGN})
    get_filename_component(script ${script} ABSOLUTE)
    list(APPEND scripts ${script})
  endforeach()
  set(out ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${file})
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${target}.d)
  add_custom_command(OUTPUT ${out}
    COMMAND ${QV_PYTHON} ${QV_ROOT}/tools/qvrc.py ${scripts} --bundle ${out} --depfile ${dep}
    DEPENDS ${scripts} ${QV_ROOT}/tools/qvrc.py
    DEPFILE ${dep}
    COMMENT "Compiling the resource library ${file}")
  add_custom_target(${target} ALL DEPENDS ${out})
  set_property(TARGET ${target} PROPERTY QV_SCRIPTS ${scripts})
endfunction()

# Adds every folder of the layout that has a CMakeLists.txt (or only QV_COMPONENTS).
function(qv_discover_components)
  if(QV_COMPONENTS)
    set(dirs ${QV_COMPONENTS})
  else()
    set(dirs)
    foreach(group platform support libs servers ooxml shared setup apps)
      file(GLOB lists ${QV_ROOT}/${group}/*/CMakeLists.txt)
      list(SORT lists)
      foreach(l ${lists})
        get_filename_component(d ${l} DIRECTORY)
        file(RELATIVE_PATH rel ${QV_ROOT} ${d})
        list(APPEND dirs ${rel})
      endforeach()
    endforeach()
  endif()
  foreach(d ${dirs})
    add_subdirectory(${QV_ROOT}/${d} ${CMAKE_BINARY_DIR}/${d})
  endforeach()
endfunction()

# Writes the link table that tools/check_includes.py checks the sources against.
# Whether every source of a target lies in a tests/ or bench/ folder (a test's own program,
# library or double).
function(_qv_test_only target out)
  get_target_property(srcs ${target} QV_SCRIPTS)
  if(NOT srcs)
    get_target_property(srcs ${target} SOURCES)
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  set(only TRUE)
  foreach(src ${srcs})
    if(src MATCHES "^\\$<")
      set(only FALSE)
      break()
    endif()
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${dir})
    # Generated sources (resource tables) belong to whatever they are compiled into.
    string(FIND "${src}" "${CMAKE_BINARY_DIR}/" generated)
    if(generated EQUAL 0)
      continue()
    endif()
    if(NOT src MATCHES "/(tests|bench)/")
      set(only FALSE)
      break()
    endif()
  endforeach()
  set(${out} ${only} PARENT_SCOPE)
endfunction()

function(_qv_collect_programs dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^(fuzz|bench)_|_tests$|_header_check$|test")
      continue()
    endif()
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "EXECUTABLE")
      _qv_test_only(${t} only)
      if(NOT only)
        list(APPEND found ${t})
      endif()
    elseif(type STREQUAL "UTILITY")
      get_target_property(aside ${t} EXCLUDE_FROM_ALL)
      _qv_test_only(${t} only)
      if(NOT aside AND NOT only)
        list(APPEND found ${t})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _qv_collect_programs(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(qv_finish)
  # What the programs need to run, without the tests, fuzz targets, benchmarks and header checks:
  # the main job builds only this (and the sample writers it runs).
  _qv_collect_programs(${CMAKE_SOURCE_DIR} programs)
  add_custom_target(qv_programs)
  if(programs)
    add_dependencies(qv_programs ${programs})
  endif()
  get_property(libs GLOBAL PROPERTY QV_LIBRARIES)
  set(out "")
  foreach(entry ${libs})
    string(APPEND out "${entry}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/qv_links.txt "${out}")
  add_test(NAME check_includes
           COMMAND ${QV_PYTHON} ${QV_ROOT}/tools/check_includes.py ${QV_ROOT}
                   ${CMAKE_BINARY_DIR}/qv_links.txt)
  set_tests_properties(check_includes PROPERTIES LABELS tools)
  # The fidelity harness on documents LibreOffice writes in the test (skips without LibreOffice
  # or poppler).
  if(TARGET qvwrite_program AND TARGET qvcalc_program AND TARGET qvshow_program)
    add_test(NAME fidelity_harness
             COMMAND bash ${QV_ROOT}/tools/fidelity-test.sh ${CMAKE_BINARY_DIR}/bin
                     $<IF:$<BOOL:${QV_SANITIZE}>,0,8192>)
    set_tests_properties(fidelity_harness PROPERTIES LABELS tools TIMEOUT 900
                         SKIP_REGULAR_EXPRESSION "^SKIP: ")
  endif()
  # A clone with nothing beside it (no ../shared) configures and has every input of its build.
  add_test(NAME clone_builds_alone COMMAND bash ${QV_ROOT}/tools/clone-check.sh ${QV_ROOT})
  set_tests_properties(clone_builds_alone PROPERTIES LABELS tools SKIP_RETURN_CODE 77 TIMEOUT 300)

  get_property(fuzzers GLOBAL PROPERTY QV_FUZZERS)
  string(REPLACE ";" "\n" fuzzers "${fuzzers}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/qv_fuzzers.txt CONTENT "${fuzzers}\n")
endfunction()
