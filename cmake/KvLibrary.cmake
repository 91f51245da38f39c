# kv_scope_includes(TARGET): the target's sources and everything that links it include this
# folder's headers as "<folder>/<file>.h", and nothing else of the tree. Each target sees a
# folder of its own under the build tree holding one link to its source folder, so including
# a header of a library the target does not link (a higher layer) fails to build.
function(kv_scope_includes target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
