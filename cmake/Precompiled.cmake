# Precompiled headers for the test programs. Parsing GoogleTest (and, in the
# Windows programs, <windows.h> with the common controls) is most of the work
# of compiling a test file; each program parses them once instead.
#
#   tallyra_precompile_tests(WINDOWS target...)   GoogleTest and the Windows headers
#   tallyra_precompile_tests(PORTABLE target...)  GoogleTest alone: portable tests
#     never see <windows.h>, and the COM tests define their GUIDs themselves
#
# Targets that this configuration does not make are skipped.
function(tallyra_precompile_tests kind)
  set(headers <gtest/gtest.h>)
  if(kind STREQUAL "WINDOWS")
    set(headers <windows.h> <commctrl.h> ${headers})
  elseif(NOT kind STREQUAL "PORTABLE")
    message(FATAL_ERROR "tallyra_precompile_tests: WINDOWS or PORTABLE, not ${kind}")
  endif()
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()
