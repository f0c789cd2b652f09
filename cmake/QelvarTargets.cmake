# Warnings that our own code must be clean of; third-party code never gets them.
function(qelvar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A deliverable library: its sources live in an object library "<name>_objs"
# that the shared library links whole, so tests can link the same objects and
# reach the hidden C++ classes behind the exported functions.
function(qelvar_shared_library name)
  add_library(${name}_objs OBJECT)
  target_include_directories(${name}_objs PUBLIC ${PROJECT_SOURCE_DIR})
  qelvar_warnings(${name}_objs)
  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE ${name}_objs)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  qelvar_warnings(${name})
endfunction()

# What every test runs with: Qt without a display, and a per-user settings
# folder of the build's, never the user's own.
set(QELVAR_TEST_CONFIG_HOME "${CMAKE_BINARY_DIR}/test-config")
set(QELVAR_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${QELVAR_TEST_CONFIG_HOME}")

# One test executable per test folder; every *_test.cpp in it belongs to it.
function(qelvar_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/process_ipc_scope.cpp)
  # Libraries the test loads share the platform's process-wide state with it.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    QELVAR_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    QELVAR_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
    QELVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  qelvar_warnings(${name})
  # The discovery passes each property one value.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                  ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${QELVAR_TEST_CONFIG_HOME}")
endfunction()
