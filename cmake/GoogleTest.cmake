# GoogleTest: the machine's package natively; for mingw built once per build tree
# from the sources in /usr/src/googletest (never with /usr/include on the path).
if(WIN32)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# Registers the tests of a GoogleTest program with CTest. They are listed when
# CTest starts (cmake/GTestRegister.cmake), so a cross-built program is asked
# through the Wine emulator, and only again after the program was rebuilt.
#
#   tallyra_discover_tests(target [GUI] [SUITES] [SLOW regex...] [RESOURCE_LOCK name...])
#
# One CTest entry per test case ("Suite.Case"), or with SUITES one per suite
# ("target.Suite"), which spares a process start per case. Labels, for
# `ctest -L` / `-LE`:
#   the room: the tests/ folder of the source that defines the suite;
#   `native` or `wine`;
#   `gui` (GUI): the program makes windows, uses the display or the cursor, so
#     its tests run one at a time;
#   `slow`: the cases whose "Suite.Case" matches one of the SLOW regexes.
function(tallyra_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GUI;SUITES" "" "SLOW;RESOURCE_LOCK")
  get_filename_component(default_room ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(default_room STREQUAL "tests")
    set(default_room core)
  endif()

  # suite=room pairs, read from the TEST macros of the program's sources.
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(suite_rooms "")
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    if(NOT source MATCHES "/tests/([a-z0-9]+)/[^/]+\\.cpp$")
      continue()
    endif()
    set(room ${CMAKE_MATCH_1})
    file(STRINGS "${source}" lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t]*[A-Za-z0-9_]+")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\\([ \t]*([A-Za-z0-9_]+)" ignored "${line}")
      list(APPEND suite_rooms "${CMAKE_MATCH_1}=${room}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suite_rooms)

  set(kind native)
  set(emulator "")
  if(CMAKE_CROSSCOMPILING)
    set(kind wine)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  set(gui "")
  if(arg_GUI)
    set(gui gui)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_ctest.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "\
set(tallyra_target [==[${target}]==])
set(tallyra_exe [==[$<TARGET_FILE:${target}>]==])
set(tallyra_emulator [==[${emulator}]==])
set(tallyra_cmake [==[${CMAKE_COMMAND}]==])
set(tallyra_working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(tallyra_per_suite [==[${arg_SUITES}]==])
set(tallyra_labels [==[${kind};${gui}]==])
set(tallyra_default_room [==[${default_room}]==])
set(tallyra_suite_rooms [==[${suite_rooms}]==])
set(tallyra_slow [==[${arg_SLOW}]==])
set(tallyra_resource_lock [==[${arg_RESOURCE_LOCK}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/GTestRegister.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
