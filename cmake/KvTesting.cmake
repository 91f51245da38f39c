# kv_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One QtTest executable per test; each runs offscreen with HOME pointed at its own empty
# folder, so no test ever touches the real settings or autosave folders.
function(kv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt5::Test)
  # Tests sit above every layer and include their fixtures as "tests/...".
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env HOME=${home} QT_QPA_PLATFORM=offscreen
                   KV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data
                   ${CMAKE_COMMAND} -DHOME=${home} -DEXE=$<TARGET_FILE:${name}>
                   -P ${CMAKE_SOURCE_DIR}/cmake/RunInFreshHome.cmake
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# kv_add_folder_tests(PREFIX LIBS lib1 lib2 [SOURCES extra.cpp])
# One test per tst_*.cpp file of the calling folder, named PREFIX_<file name>.
function(kv_add_folder_tests prefix)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    kv_add_test(${prefix}_${name} SOURCES ${source} ${T_SOURCES} LIBS ${T_LIBS})
  endforeach()
endfunction()
