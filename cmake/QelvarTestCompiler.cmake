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

# The headers of the test code precompiled once with clang, each image used
# by every test program and library of its kind: with Qt (Qt Test, the
# widgets, gtest, gmock and some of the standard library) for the desktop's
# test code, where parsing them is most of a small program's compile, and
# without Qt for the rest. clang loads a precompiled image as it needs it. A
# user of an image must agree with it on every macro both define and on the
# position-independent code model, so both and all their users are compiled
# with -fPIC, and Qt Test's per-program folder macros are dropped (no test
# reads them). Call it in the tests' folder before the
# test folders are added.
function(qelvar_test_headers_donors)
  if(NOT QELVAR_TEST_LAUNCHER)
    return()
  endif()
  set(standard <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory>
               <optional> <set> <sstream> <string> <thread> <vector>)
  # Without the headers' times in it, an image the compiler cache gives
  # back to a fresh build in the same folder still agrees with its headers
  # (the launcher keeps images apart by folder).
  set(no_times "SHELL:-Xclang -fno-pch-timestamp")
  add_library(qel_test_headers STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_headers.cpp)
  target_link_libraries(qel_test_headers PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(qel_test_headers PRIVATE -fPIC ${no_times})
  target_precompile_headers(qel_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${standard})
  if(NOT TARGET Qt6::Widgets)
    return()
  endif()
  find_package(Qt6 COMPONENTS Test)
  if(NOT TARGET Qt6::Test)
    return()
  endif()
  get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
  add_library(qel_qt_test_headers STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_headers.cpp)
  target_link_libraries(qel_qt_test_headers PRIVATE Qt6::Test Qt6::Widgets GTest::gtest GTest::gmock)
  target_compile_options(qel_qt_test_headers PRIVATE -fPIC ${no_times})
  target_precompile_headers(qel_qt_test_headers PRIVATE <QtTest> <QtWidgets> <gtest/gtest.h> <gmock/gmock.h>
                            ${standard})
endfunction()

# Every C++ target below dir compiled with clang uses the image of its kind:
# the Qt image where it links Qt directly, the other where it is a program
# that links gtest. Call it after the folders are added.
function(qelvar_use_test_headers dir)
  if(NOT TARGET qel_test_headers)
    return()
  endif()
  qelvar_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^qel_(qt_)?test_headers$")
      continue()
    endif()
    get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
    if(NOT launcher STREQUAL QELVAR_TEST_LAUNCHER)
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(libraries MATCHES "Qt6::(Test|Widgets|Gui)")
      if(TARGET qel_qt_test_headers)
        target_compile_options(${target} PRIVATE -fPIC)
        target_precompile_headers(${target} REUSE_FROM qel_qt_test_headers)
        # The file that gathers the moc output of a program's headers is
        # mostly empty (the test files include their own): loading the
        # image for it took 2 s of CPU a program, parsing nothing.
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
          get_target_property(binary_dir ${target} BINARY_DIR)
          set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
    elseif(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
      target_compile_options(${target} PRIVATE -fPIC)
      target_precompile_headers(${target} REUSE_FROM qel_test_headers)
    endif()
  endforeach()
endfunction()

# The test programs' own files compiled with clang go without line tables: a
# failing case names its file and line in its message, the code under test
# keeps its own, and a batch of test files compiles in some 12 % less time
# (docs/build-time.md). The support libraries keep theirs, for the programs
# valgrind runs link them, and those programs (back on the project's
# compiler) keep theirs as well, so that memcheck's reports name their lines,
# as does a sanitized build (scripts/asan), whose reports are read frame by
# frame. Call it after the folders are added and the valgrind programs
# registered.
function(qelvar_test_programs_without_line_tables dir)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  if(NOT QELVAR_TEST_LAUNCHER OR "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}" MATCHES "-fsanitize")
    return()
  endif()
  qelvar_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
    if(type STREQUAL "EXECUTABLE" AND launcher STREQUAL QELVAR_TEST_LAUNCHER)
      target_compile_options(${target} PRIVATE -g0)
    endif()
  endforeach()
endfunction()
