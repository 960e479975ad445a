# A room's library: its sources, the tree's root on the include path (every
# include names its room: "scan/FolderNode.h"), and the warning policy.
function(tallyra_room_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  tallyra_warnings(${name})
endfunction()
