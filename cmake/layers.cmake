# The library table cmake/layers.txt, read once at configure time.
#
# kardeno_add_layer_libraries() makes every `library` row a static library of
# its sources that links the libraries of its row. A library's include path
# holds only its own headers (as forwarding headers under
# <build>/layers/<library>/), so a source can include only the headers of its
# own library and of the libraries it links: a forbidden include fails to
# compile as well as failing the layering test.

set(KARDENO_LAYER_TABLE ${CMAKE_CURRENT_LIST_DIR}/layers.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${KARDENO_LAYER_TABLE})

# Fills the global properties KARDENO_LAYERS (names in table order) and, per
# name, KARDENO_LAYER_<name>_KIND, _USES, _FOLDERS and _UNITS ("dir/unit"),
# and KARDENO_CLAIMED_UNITS (every unit a `units` line names).
function(_kardeno_read_layer_table)
  file(STRINGS ${KARDENO_LAYER_TABLE} _lines)
  set(_names "")
  set(_claimed "")
  set(_current "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*$" "" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" _words "${_line}")
    list(POP_FRONT _words _key)
    if(_key STREQUAL "library" OR _key STREQUAL "executable")
      list(GET _words 0 _current)
      list(APPEND _names ${_current})
      set_property(GLOBAL PROPERTY KARDENO_LAYER_${_current}_KIND ${_key})
      foreach(_p USES FOLDERS UNITS)
        set_property(GLOBAL PROPERTY KARDENO_LAYER_${_current}_${_p} "")
      endforeach()
    elseif(_current STREQUAL "")
      message(FATAL_ERROR "${KARDENO_LAYER_TABLE}: '${_line}' before the first library")
    elseif(_key STREQUAL "uses")
      foreach(_used IN LISTS _words)
        if(NOT _used IN_LIST _names)
          message(FATAL_ERROR "${KARDENO_LAYER_TABLE}: ${_current} uses ${_used}, "
            "which is no row above it")
        endif()
      endforeach()
      set_property(GLOBAL APPEND PROPERTY KARDENO_LAYER_${_current}_USES ${_words})
    elseif(_key STREQUAL "folder")
      set_property(GLOBAL APPEND PROPERTY KARDENO_LAYER_${_current}_FOLDERS ${_words})
    elseif(_key STREQUAL "units")
      list(POP_FRONT _words _dir)
      foreach(_unit IN LISTS _words)
        set_property(GLOBAL APPEND PROPERTY KARDENO_LAYER_${_current}_UNITS ${_dir}/${_unit})
        list(APPEND _claimed ${_dir}/${_unit})
      endforeach()
    elseif(NOT _key STREQUAL "generated" AND NOT _key STREQUAL "floor")
      message(FATAL_ERROR "${KARDENO_LAYER_TABLE}: unknown line '${_line}'")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY KARDENO_LAYERS ${_names})
  set_property(GLOBAL PROPERTY KARDENO_CLAIMED_UNITS ${_claimed})
endfunction()
_kardeno_read_layer_table()

# The libraries the row of <name> may use.
function(kardeno_layer_uses name out)
  get_property(_uses GLOBAL PROPERTY KARDENO_LAYER_${name}_USES)
  set(${out} ${_uses} PARENT_SCOPE)
endfunction()

# The .h and .cpp files of the row of <name>, as absolute paths.
function(kardeno_layer_sources name out)
  get_property(_folders GLOBAL PROPERTY KARDENO_LAYER_${name}_FOLDERS)
  get_property(_units GLOBAL PROPERTY KARDENO_LAYER_${name}_UNITS)
  get_property(_claimed GLOBAL PROPERTY KARDENO_CLAIMED_UNITS)
  set(_files "")
  foreach(_unit IN LISTS _units)
    file(GLOB _found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_unit}.h
      ${CMAKE_SOURCE_DIR}/${_unit}.cpp)
    if(NOT _found)
      message(FATAL_ERROR "${KARDENO_LAYER_TABLE}: ${name} names ${_unit}, which has no file")
    endif()
    list(APPEND _files ${_found})
  endforeach()
  foreach(_dir IN LISTS _folders)
    file(GLOB _found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_dir}/*.h
      ${CMAKE_SOURCE_DIR}/${_dir}/*.cpp)
    foreach(_file IN LISTS _found)
      get_filename_component(_base ${_file} NAME_WE)
      if(NOT ${_dir}/${_base} IN_LIST _claimed)
        list(APPEND _files ${_file})
      endif()
    endforeach()
  endforeach()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Writes the forwarding headers of <name>'s headers under
# <build>/layers/<name>/ ("src/core/global.h" as "core/global.h", "sim/x.h" as
# "sim/x.h"), removes those of headers it no longer has, and returns the
# directory.
function(_kardeno_layer_include_dir name out)
  set(_root ${CMAKE_BINARY_DIR}/layers/${name})
  kardeno_layer_sources(${name} _files)
  list(FILTER _files INCLUDE REGEX "\\.h$")
  set(_wanted "")
  foreach(_file IN LISTS _files)
    file(RELATIVE_PATH _path ${CMAKE_SOURCE_DIR} ${_file})
    string(REGEX REPLACE "^src/" "" _path ${_path})
    set(_forward ${_root}/${_path})
    get_filename_component(_forward_dir ${_forward} DIRECTORY)
    file(RELATIVE_PATH _target ${_forward_dir} ${_file})
    file(CONFIGURE OUTPUT ${_forward} CONTENT
      "// Made by the build from cmake/layers.txt: ${name} exports this header.\n#pragma once\n#include \"${_target}\"\n")
    list(APPEND _wanted ${_forward})
  endforeach()
  file(GLOB_RECURSE _present ${_root}/*.h)
  foreach(_old IN LISTS _present)
    if(NOT _old IN_LIST _wanted)
      file(REMOVE ${_old})
    endif()
  endforeach()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

function(kardeno_add_layer_libraries)
  get_property(_names GLOBAL PROPERTY KARDENO_LAYERS)
  list(GET _names 0 _first)
  foreach(_name IN LISTS _names)
    get_property(_kind GLOBAL PROPERTY KARDENO_LAYER_${_name}_KIND)
    if(NOT _kind STREQUAL "library")
      continue()
    endif()
    kardeno_layer_sources(${_name} _src)
    kardeno_layer_uses(${_name} _uses)
    _kardeno_layer_include_dir(${_name} _include)
    add_library(${_name} STATIC ${_src})
    target_include_directories(${_name} PUBLIC ${_include})
    target_link_libraries(${_name} PUBLIC ${_uses} PRIVATE kardeno_warnings kardeno_coverage)
    set_target_properties(${_name} PROPERTIES UNITY_BUILD ${KARDENO_LIB_UNITY}
      UNITY_BUILD_BATCH_SIZE ${KARDENO_LIB_UNITY_BATCH})
    # Four fifths of what a source compiles are the standard library's
    # headers: one precompiled header of them, made with the lowest library,
    # serves every library (all are compiled with the same flags).
    if(_name STREQUAL _first)
      target_precompile_headers(${_name} PRIVATE <string> <vector> <algorithm> <cstdint>
        <cmath> <string_view> <memory> <array> <functional> <optional> <map> <limits> <span>)
    else()
      target_precompile_headers(${_name} REUSE_FROM ${_first})
    endif()
  endforeach()
endfunction()

# Makes the `executable` row <name> a program of its sources.
function(kardeno_add_layer_executable name)
  kardeno_layer_sources(${name} _src)
  kardeno_layer_uses(${name} _uses)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${_uses} kardeno_warnings kardeno_coverage)
endfunction()
