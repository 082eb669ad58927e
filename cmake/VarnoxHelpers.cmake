# Shared build settings and the helper that defines a test suite.

function(varnox_common_options)
  # Identical floating-point results on every build: no fused multiply-add.
  add_compile_options(-ffp-contract=off)
  if(VARNOX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(VARNOX_FUZZ)
    # Coverage for the fuzzer in every object; the fuzz programs link the driver.
    add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address)
  endif()
  find_program(VARNOX_CCACHE ccache)
  if(VARNOX_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VARNOX_CCACHE} PARENT_SCOPE)
  endif()
endfunction()

function(varnox_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(VARNOX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# varnox_add_test_suite(<name> [DIRS <dir>...] [FILES <file>...] LIBS <lib>...
#                       [PREFIX <prefix>] [MODULE <library target>])
# Builds one test program from every *_test.cpp under the given folders and
# from the given files, and registers each of its tests with CTest (its
# name led by the prefix, when given). The tests load the library module
# given (default VarnoxArxBase), the one the program links.
function(varnox_add_test_suite name)
  cmake_parse_arguments(ARG "" "PREFIX;MODULE" "DIRS;FILES;LIBS" ${ARGN})
  if(NOT ARG_MODULE)
    set(ARG_MODULE VarnoxArxBase)
  endif()
  set(sources ${ARG_FILES})
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  add_dependencies(${name} vx_wrong_release_module vx_command_module)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  varnox_target_warnings(${name})
  # Where the tests find the module, the test modules and their data files.
  target_compile_definitions(${name} PRIVATE
    VARNOX_MODULE_PATH="$<TARGET_FILE:${ARG_MODULE}>"
    VARNOX_WRONG_RELEASE_MODULE_PATH="$<TARGET_FILE:vx_wrong_release_module>"
    VARNOX_COMMAND_MODULE_PATH="$<TARGET_FILE:vx_command_module>"
    VARNOX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # Each suite writes its scratch files in a folder of its own in the build
  # tree, so suites built from the same sources, and other checkouts on the
  # machine, never share a file while they run side by side.
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch/${name})
  file(MAKE_DIRECTORY ${scratch})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${ARG_PREFIX}"
    PROPERTIES ENVIRONMENT "TEST_TMPDIR=${scratch}/")
endfunction()
