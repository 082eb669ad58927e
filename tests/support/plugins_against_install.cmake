# Builds the example plug-ins as a user would: installs the project's build
# into a scratch prefix, configures examples/plugins on its own against the
# installed package, and runs the clipping plug-in through the installed
# varnox on the sample drawing.
# cmake -DSOURCE=<project> -DBUILD=<build tree> -DSCRATCH=<folder> -DCXX=<compiler> -P this file
file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install into ${prefix} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}/examples/plugins" -B "${SCRATCH}/plugins"
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the plug-ins against the installed package failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${SCRATCH}/plugins"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the plug-ins against the installed package failed:\n${out}")
endif()
file(GLOB plugin "${SCRATCH}/plugins/*vx_clip_plugin*")
execute_process(COMMAND "${prefix}/bin/varnox" run --quiet --module "${plugin}"
  --commands "VXCLIP 10,40 " "${SOURCE}/examples/site_plan.dxf"
  --save "${SCRATCH}/clipped.dxf" --transcript "${SCRATCH}/transcript.txt"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${SCRATCH}/clipped.dxf")
  message(FATAL_ERROR "varnox run with the installed plug-in failed (${rc}):\n${err}")
endif()
file(READ "${SCRATCH}/transcript.txt" transcript)
if(NOT transcript MATCHES "25 pieces kept inside the boundary")
  message(FATAL_ERROR "unexpected transcript:\n${transcript}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
