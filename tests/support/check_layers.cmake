# Fails when a host source includes a folder above its own in the order of
# the host's layers that CONTRIBUTING.md gives, when host.h ships a
# host-internal or testing header (*_internal.h, *_testing.h) to plug-ins,
# or when the library includes another folder's *_internal.h (but those of
# frame/, the conventions every class shares) or a host header other than
# host.h.
# Run as: cmake -DROOT=<source dir> -P check_layers.cmake
cmake_minimum_required(VERSION 3.16)
set(HOST_LAYERS base ge rx db dxf ap ed)
set(LIB_FOLDERS frame records entity geometry spatial interactive)
# Known exceptions (file|included folder), to be removed.
set(KNOWN "geometry/ArkFind.cpp|base")

set(faults "")
set(rank 0)
foreach(layer ${HOST_LAYERS})
  set(rank_${layer} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

# Every include of a folder ("folder/...") in the sources of a host layer
# (kind host) or a library folder (kind library), held to its rule: a host
# layer includes its own and those below it; the library uses each other
# folder's public headers, frame/'s internals, and the host through host.h
# only.
function(check_includes kind folder)
  set(dir ${folder})
  if(kind STREQUAL "host")
    set(dir host/${folder})
  endif()
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${ROOT}/${f} lines REGEX "^#include \"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" to "${line}")
      if("${f}|${to}" IN_LIST KNOWN)
        continue()
      endif()
      if(kind STREQUAL "host")
        if(DEFINED rank_${to} AND rank_${to} GREATER rank_${folder})
          list(APPEND faults "${f}: ${line} (a layer above ${folder})")
        endif()
      elseif(to IN_LIST HOST_LAYERS OR to STREQUAL "testing")
        list(APPEND faults "${f}: ${line} (the library reaches the host only through host.h)")
      elseif(NOT to STREQUAL folder AND NOT to STREQUAL "frame" AND line MATCHES "_internal\\.h\"")
        list(APPEND faults "${f}: ${line} (another folder's internals)")
      endif()
    endforeach()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

foreach(layer ${HOST_LAYERS})
  check_includes(host ${layer})
endforeach()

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
foreach(folder ${LIB_FOLDERS})
  check_includes(library ${folder})
endforeach()
if(faults)
  string(REPLACE ";" "\n" text "${faults}")
  message(FATAL_ERROR "includes against the rules of the layers:\n${text}")
endif()
message(STATUS "every include follows the rules of the layers")
