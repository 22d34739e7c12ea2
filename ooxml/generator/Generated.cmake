# The generated C++ of the OOXML stack: one run of ooxml/generator/ooxmlgen.py makes every file, in
# ${QV_OOXML_GEN_DIR}. Libraries call qv_ooxml_sources(<var> <part>) for their share (simple, complex,
# handlers) and link the target ooxml_generated for the order.
set(QV_OOXML_GEN_DIR ${CMAKE_BINARY_DIR}/ooxml/generated)

function(_qv_ooxml_outputs)
  file(STRINGS ${QV_ROOT}/ooxml/tables/namespaces.tsv rows REGEX "^[0-9]")
  set(simple ${QV_OOXML_GEN_DIR}/oxsimple/oxsimple_types.h)
  set(complex)
  set(handlers)
  foreach(row ${rows})
    string(REPLACE "\t" ";" cells "${row}")
    list(GET cells 1 key)
    list(GET cells 5 st)
    list(GET cells 6 ct)
    list(GET cells 7 io)
    list(GET cells 11 unit)
    if(st STREQUAL "oxsimple" AND NOT key STREQUAL "helpers")
      list(APPEND simple ${QV_OOXML_GEN_DIR}/oxsimple/${unit}.cpp)
    endif()
    if(ct STREQUAL "oxcomplex")
      list(APPEND complex ${QV_OOXML_GEN_DIR}/oxcomplex/${key}_ct.h ${QV_OOXML_GEN_DIR}/oxcomplex/${key}_ct_desc.cpp
           ${QV_OOXML_GEN_DIR}/oxcomplex/${key}_ct.cpp)
    endif()
    if(io STREQUAL "oxparts")
      list(APPEND handlers ${QV_OOXML_GEN_DIR}/oxparts/${key}_io.h ${QV_OOXML_GEN_DIR}/oxparts/${key}_io.cpp)
    endif()
  endforeach()
  set(QV_OOXML_SIMPLE ${simple} PARENT_SCOPE)
  set(QV_OOXML_COMPLEX ${complex} PARENT_SCOPE)
  set(QV_OOXML_HANDLERS ${handlers} PARENT_SCOPE)
endfunction()

# Defines the generating command once, in the first folder that asks.
function(_qv_ooxml_generate)
  if(TARGET ooxml_generated)
    return()
  endif()
  _qv_ooxml_outputs()
  set(common ${QV_OOXML_GEN_DIR}/ooxml_type_ids.h ${QV_OOXML_GEN_DIR}/ooxml_namespaces.inc
      ${QV_OOXML_GEN_DIR}/oxsimple_exports.h ${QV_OOXML_GEN_DIR}/oxcomplex_exports.h
      ${QV_OOXML_GEN_DIR}/oxparts_exports.h ${QV_OOXML_GEN_DIR}/pkgzip_exports.h)
  file(GLOB tables CONFIGURE_DEPENDS ${QV_ROOT}/ooxml/tables/*.tsv ${QV_ROOT}/ooxml/tables/*.txt
       ${QV_ROOT}/ooxml/tables/members/*.txt)
  file(GLOB scripts CONFIGURE_DEPENDS ${QV_ROOT}/ooxml/generator/*.py)
  file(GLOB schemas ${QV_OOXML_DATA_DIR}/*.xsd)
  add_custom_command(
    OUTPUT ${common} ${QV_OOXML_SIMPLE} ${QV_OOXML_COMPLEX} ${QV_OOXML_HANDLERS}
    COMMAND /usr/bin/python3 ${QV_ROOT}/ooxml/generator/ooxmlgen.py --xsd ${QV_OOXML_DATA_DIR}
            --tables ${QV_ROOT}/ooxml/tables --out ${QV_OOXML_GEN_DIR}
    DEPENDS ${tables} ${scripts} ${schemas}
    COMMENT "Generating the OOXML types, data objects and handlers"
    VERBATIM)
  add_custom_target(ooxml_generated DEPENDS ${common} ${QV_OOXML_SIMPLE} ${QV_OOXML_COMPLEX} ${QV_OOXML_HANDLERS})
endfunction()

# <var> = the generated sources of a part: simple, complex or handlers.
function(qv_ooxml_sources var part)
  _qv_ooxml_generate()
  _qv_ooxml_outputs()
  if(part STREQUAL "simple")
    set(files ${QV_OOXML_SIMPLE})
  elseif(part STREQUAL "complex")
    set(files ${QV_OOXML_COMPLEX})
  else()
    set(files ${QV_OOXML_HANDLERS})
  endif()
  list(FILTER files INCLUDE REGEX "\\.cpp$")
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# Lets a target compile against the generated headers once they exist.
function(qv_ooxml_use target)
  _qv_ooxml_generate()
  add_dependencies(${target} ooxml_generated)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${QV_OOXML_GEN_DIR}>)
endfunction()
