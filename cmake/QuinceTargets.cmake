# Helpers that keep every folder's CMakeLists.txt to a list of files.

# quince_library(NAME SOURCES... [DEPENDS libs...])
# One static library per source folder; the folder's parent (src/) is the include root,
# so code includes "timetext/calendar.h", "pages/html_writer.h" and so on.
function(quince_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

# quince_program(NAME [STATIC] SOURCES... [DEPENDS libs...]): an executable in build/bin.
# STATIC links it whole (a position-independent static program): one that starts for every
# page then loads and binds no shared library at all, the C library included (about a
# fifth of a millisecond of each run). Only for programs that need no shared library, and
# not in the sanitizer and fuzzing builds, whose runtimes must be shared.
function(quince_program name)
  cmake_parse_arguments(ARG "STATIC" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  if(ARG_STATIC AND NOT QUINCE_SANITIZE AND NOT QUINCE_SANITIZE_THREAD AND NOT QUINCE_LIBFUZZER)
    target_link_options(${name} PRIVATE -static-pie)
  endif()
endfunction()

# quince_test(FOLDER SOURCES... [DEPENDS libs...])
# One test executable per test folder, its cases discovered into CTest and labelled with
# the folder's name, so that `ctest -L pages` runs the tests of src/pages.
function(quince_test folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target test_${folder})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE quince_test_support ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder})
endfunction()
