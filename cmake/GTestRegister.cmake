# Run by CTest when it starts (see tallyra_discover_tests in GoogleTest.cmake):
# lists the program's tests, once per build of the program, and adds them with
# their labels. Reads the tallyra_* variables its caller sets.
if(NOT EXISTS "${tallyra_exe}")
  add_test("${tallyra_target}_NOT_BUILT" "${tallyra_cmake}" -E echo "${tallyra_exe} is not built")
  set_tests_properties("${tallyra_target}_NOT_BUILT" PROPERTIES WILL_FAIL TRUE LABELS "${tallyra_labels}")
  return()
endif()

set(list_file "${tallyra_working_dir}/${tallyra_target}_list.txt")
if(NOT EXISTS "${list_file}" OR "${tallyra_exe}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND ${tallyra_emulator} "${tallyra_exe}" --gtest_list_tests
    WORKING_DIRECTORY "${tallyra_working_dir}" TIMEOUT 120
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status)
  if(NOT listing_status EQUAL 0)
    # A test that fails and says why, instead of stopping every other test.
    add_test("${tallyra_target}_NOT_LISTED" "${tallyra_cmake}" -E echo
      "${tallyra_exe} --gtest_list_tests failed (${listing_status}): ${listing_errors}")
    set_tests_properties("${tallyra_target}_NOT_LISTED" PROPERTIES WILL_FAIL TRUE LABELS "${tallyra_labels}")
    return()
  endif()
  file(WRITE "${list_file}" "${listing}")
endif()

# "Suite." lines, each followed by "  Case" lines; parameterised ones carry
# "Prefix/" before the suite, "/N" after the case and a "  # ..." comment.
file(STRINGS "${list_file}" lines)
set(suite "")
set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(tallyra_per_suite)
      list(APPEND entries "${suite}")
    endif()
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)( +#.*)?$" AND NOT suite STREQUAL "")
    if(NOT tallyra_per_suite)
      list(APPEND entries "${suite}.${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()

foreach(entry IN LISTS entries)
  # The room of the suite's source; "Prefix/Suite" is looked up as "Suite".
  string(REGEX REPLACE "\\..*$" "" entry_suite "${entry}")
  string(REGEX REPLACE "^.*/" "" entry_suite "${entry_suite}")
  set(room "")
  foreach(pair IN LISTS tallyra_suite_rooms)
    if(pair MATCHES "^${entry_suite}=(.+)$")
      list(APPEND room "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(room STREQUAL "")
    set(room "${tallyra_default_room}")
  endif()
  set(labels ${room} ${tallyra_labels})
  if(tallyra_per_suite)
    set(name "${tallyra_target}.${entry}")
    set(filter "${entry}.*")
    set(timeout 900)
  else()
    set(name "${entry}")
    set(filter "${entry}")
    set(timeout 180)
  endif()
  set(slow FALSE)
  foreach(pattern IN LISTS tallyra_slow)
    if(entry MATCHES "${pattern}")
      list(APPEND labels slow)
      set(slow TRUE)
      break()
    endif()
  endforeach()
  # A slow case gets more time, and starts before the quick ones when CTest has
  # no times of its own yet (a fresh tree), so that it does not end a run alone.
  if(slow AND timeout LESS 420)
    set(timeout 420)
  endif()
  list(REMOVE_ITEM labels "")
  add_test("${name}" ${tallyra_emulator} "${tallyra_exe}" "--gtest_filter=${filter}")
  if(slow)
    set_tests_properties("${name}" PROPERTIES COST 100)
  endif()
  # The emulator ends the program a little before CTest would end the emulator,
  # so that what the program wrote is still shown.
  math(EXPR run_timeout "${timeout} - 15")
  set_tests_properties("${name}" PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
    WORKING_DIRECTORY "${tallyra_working_dir}" ENVIRONMENT "TALLYRA_RUN_TIMEOUT=${run_timeout}")
  if(NOT tallyra_per_suite)
    # A suite may hold skipped and run cases alike; only a case can be skipped as a whole.
    set_tests_properties("${name}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
  if(NOT tallyra_emulator STREQUAL "")
    # One Wine test bed of its own while it runs, when CTest is given the
    # beds (tools/test-bed.sh); without the beds file CTest ignores this.
    set_tests_properties("${name}" PROPERTIES RESOURCE_GROUPS "beds:1")
  endif()
  if(NOT tallyra_resource_lock STREQUAL "")
    set_tests_properties("${name}" PROPERTIES RESOURCE_LOCK "${tallyra_resource_lock}")
  endif()
endforeach()
