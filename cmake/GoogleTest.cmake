# GoogleTest: the machine's package natively; for mingw built once per build tree
# from the sources in /usr/src/googletest (never with /usr/include on the path).
include(GoogleTest)
if(WIN32)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# Registers every test of a GoogleTest executable with CTest. Discovery runs when
# the tests run, so cross-built tests are listed through the Wine emulator too.
function(tallyra_discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 180 ${ARGN})
endfunction()
