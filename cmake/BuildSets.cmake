# Sets of targets found by walking the folders, so that a new program or
# library joins its set without being listed anywhere.

# Every target of the folders below `dir` (depth first) into `out`.
function(tallyra_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tallyra_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tallyra_product: what the tree builds outside tests/ (the programs, the
# extension, the help, the benchmarks and their libraries). CI builds the
# 32-bit tree as this and core_tests: the test programs with windows are the
# same code as in the 64-bit tree, built and run there. Called at the end of
# the top CMakeLists.txt, when every folder has added its targets.
function(tallyra_add_product_target)
  set(product_targets "")
  get_property(top_dirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(dir IN LISTS top_dirs)
    string(FIND "${dir}/" "${CMAKE_SOURCE_DIR}/" inside)
    if(dir STREQUAL "${CMAKE_SOURCE_DIR}/tests" OR NOT inside EQUAL 0)
      continue()
    endif()
    tallyra_targets_below(${dir} found)
    foreach(target IN LISTS found)
      get_target_property(type ${target} TYPE)
      get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT excluded)
        list(APPEND product_targets ${target})
      endif()
    endforeach()
  endforeach()
  add_custom_target(tallyra_product)
  if(product_targets)
    add_dependencies(tallyra_product ${product_targets})
  endif()
endfunction()
