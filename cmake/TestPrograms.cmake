# The test programs' own code (and GoogleTest) unoptimised in RelWithDebInfo
# trees: it drives the product's code, which stays optimised in its room
# libraries, and compiling it with -O2 costs two fifths more time for nothing
# the tests need (a Windows test file: 6.9 s of processor time at -O2, 5.2 s at
# -O0). The Release trees keep the optimiser on the tests, and with it the
# warnings that only an optimised build gives.
function(tallyra_unoptimised_tests)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
      if(TALLYRA_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # A batch includes its files, so GCC takes each for a header and warns of
        # its fixtures in unnamed namespaces, which in a file of its own are right.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
  endforeach()
endfunction()
