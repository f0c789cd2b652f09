# The test programs' own files and the replaying fuzz targets' files are
# compiled with clang, the deliverables with the project's compiler. Unopti-
# mised, clang compiles the test batches in about three quarters of g++'s
# time, and those batches are the larger part of a cold build
# (docs/build-time.md). Test code compiled either way links with the
# libraries (both use the same standard library and calling conventions),
# and the warnings are errors under either. The fuzzing build (clang already)
# and builds with another compiler are left as they are, as are programs
# that valgrind runs: they keep the project's compiler and their -O1.
option(QELVAR_TEST_CODE_CLANG "Compile the test programs' own files with clang" ON)
set(QELVAR_TEST_LAUNCHER "")
if(QELVAR_TEST_CODE_CLANG AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(QELVAR_CLANGXX clang++)
  if(QELVAR_CLANGXX)
    set(QELVAR_TEST_LAUNCH_CACHE "")
    if(CCACHE_PROGRAM)
      set(QELVAR_TEST_LAUNCH_CACHE "\"${CCACHE_PROGRAM}\"")
    endif()
    set(QELVAR_TEST_LAUNCHER ${PROJECT_BINARY_DIR}/cmake/compile_with_clang.sh)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/compile_with_clang.sh.in ${QELVAR_TEST_LAUNCHER}
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
  endif()
endif()

# Makes the C++ targets defined after it in the calling folder and below
# compile with clang, where that is set up.
macro(qelvar_compile_test_code_with_clang)
  if(QELVAR_TEST_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QELVAR_TEST_LAUNCHER})
  endif()
endmacro()

# A target that goes back to the project's compiler (and the cache).
function(qelvar_compile_with_project_compiler target)
  if(QELVAR_TEST_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  endif()
endfunction()

# The headers of the desktop's test code (Qt Test, the widgets, gtest, gmock
# and some of the standard library) precompiled once with clang and used by
# every Qt test program and library: parsing them is most of a small Qt test
# program's compile, and clang loads its precompiled image as it needs it. A
# user of the image must agree with it on every macro both define and on the
# position-independent code model, so each user is compiled with -fPIC and
# Qt Test's per-program folder macros are dropped (no test reads them). Call
# it in the tests' folder before the test folders are added.
function(qelvar_qt_test_headers_donor)
  if(NOT QELVAR_TEST_LAUNCHER OR NOT TARGET Qt6::Widgets)
    return()
  endif()
  find_package(Qt6 COMPONENTS Test)
  if(NOT TARGET Qt6::Test)
    return()
  endif()
  get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
  add_library(qel_qt_test_headers STATIC ${PROJECT_SOURCE_DIR}/tests/support/qt_test_headers.cpp)
  target_link_libraries(qel_qt_test_headers PRIVATE Qt6::Test Qt6::Widgets GTest::gtest GTest::gmock)
  # Without the headers' times in it, an image the compiler cache gives
  # back to a fresh build folder still agrees with that folder's headers.
  target_compile_options(qel_qt_test_headers PRIVATE -fPIC "SHELL:-Xclang -fno-pch-timestamp")
  target_precompile_headers(qel_qt_test_headers PRIVATE
    <QtTest> <QtWidgets> <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <set> <sstream> <string> <thread> <vector>)
  set(QELVAR_QT_TEST_HEADERS qel_qt_test_headers PARENT_SCOPE)
endfunction()

# Every C++ target below dir that links Qt directly and is compiled with
# clang uses the precompiled headers; call it after the folders are added.
function(qelvar_use_qt_test_headers dir)
  if(NOT TARGET qel_qt_test_headers)
    return()
  endif()
  qelvar_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       OR target STREQUAL "qel_qt_test_headers")
      continue()
    endif()
    get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT launcher STREQUAL QELVAR_TEST_LAUNCHER OR NOT libraries MATCHES "Qt6::(Test|Widgets|Gui)")
      continue()
    endif()
    target_compile_options(${target} PRIVATE -fPIC)
    target_precompile_headers(${target} REUSE_FROM qel_qt_test_headers)
  endforeach()
endfunction()
