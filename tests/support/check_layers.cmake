# Fails when a source includes a folder above its own, in the order of the
# host's and of the library's layers that CONTRIBUTING.md gives, when the
# library includes a host header other than host.h, or when host.h ships a
# host-internal or testing header (*_internal.h, *_testing.h) to plug-ins.
# Run as: cmake -DROOT=<source dir> -P check_layers.cmake
cmake_minimum_required(VERSION 3.16)
set(HOST_LAYERS base ge rx db dxf ap ed)
set(LIB_LAYERS frame records entity geometry spatial)
# Known exceptions (file|included folder), to be removed.
set(KNOWN
  "geometry/ArxArc.cpp|spatial"
  "geometry/ArxCalculate.cpp|spatial"
  "geometry/ArkFind.cpp|base")

set(faults "")
function(check_tree prefix layers top_files host_folders)
  set(rank 0)
  foreach(layer ${layers})
    set(rank_${layer} ${rank})
    math(EXPR rank "${rank} + 1")
  endforeach()
  foreach(layer ${layers})
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${prefix}${layer}/*.h ${ROOT}/${prefix}${layer}/*.cpp)
    foreach(f ${files})
      if(f IN_LIST top_files)
        continue()
      endif()
      file(STRINGS ${ROOT}/${f} lines REGEX "^#include \"[a-z_]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" to "${line}")
        string(REPLACE "${prefix}" "" rel "${f}")
        if("${rel}|${to}" IN_LIST KNOWN)
          continue()
        endif()
        if(DEFINED rank_${to})
          if(rank_${to} GREATER rank_${layer})
            list(APPEND faults "${f}: ${line} (a layer above ${layer})")
          endif()
        elseif(to IN_LIST host_folders)
          list(APPEND faults "${f}: ${line} (the library reaches the host only through host.h)")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

check_tree("host/" "${HOST_LAYERS}" "" "")

# Every header host.h reaches.
set(todo "host.h")
set(shipped "")
while(todo)
  list(POP_FRONT todo h)
  if(h IN_LIST shipped)
    continue()
  endif()
  list(APPEND shipped ${h})
  if(h MATCHES "_(internal|testing)\\.h$")
    list(APPEND faults "host/host.h ships ${h} to plug-ins")
  endif()
  file(STRINGS ${ROOT}/host/${h} lines REGEX "^#include \"[a-z_0-9/]+\\.h\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([a-z_0-9/]+\\.h)\".*" "\\1" to "${line}")
    if(EXISTS ${ROOT}/host/${to})
      list(APPEND todo ${to})
    endif()
  endforeach()
endwhile()

# Above them all: the entry point, and the records that build on entities,
# polylines and selections (texts, tables, attribute blocks, layer states).
set(LIB_TOP frame/acrxEntryPoint.cpp records/ArxLayer_states.cpp records/ArxText.cpp
    records/CArxDrawTable.cpp records/CAttriBlockOperator.cpp)
check_tree("" "${LIB_LAYERS}" "${LIB_TOP}" "${HOST_LAYERS};testing")
if(faults)
  string(REPLACE ";" "\n" text "${faults}")
  message(FATAL_ERROR "includes against the rules of the layers:\n${text}")
endif()
message(STATUS "every include follows the rules of the layers")
