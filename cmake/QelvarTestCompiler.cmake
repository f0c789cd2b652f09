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
