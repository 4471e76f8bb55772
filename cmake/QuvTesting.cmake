# quv_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable per test, run offscreen by CTest from the program's folder.
function(quv_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUVINTA_RUNTIME_DIR=${QUVINTA_RUNTIME_DIR};QUVINTA_EMPTY_CONFIG=${QUVINTA_EMPTY_CONFIG};QUVINTA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
