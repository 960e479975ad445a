# One warning policy for every target of the tree.
function(tallyra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
  if(TALLYRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
