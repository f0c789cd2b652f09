# Test cases whose fault is a use of memory already freed: the program goes
# on, its checks pass, and only a memory checker sees the fault. Each
# registration runs a test program (a gtest filter choosing its cases) under
# memcheck as the test valgrind.<name>, label "valgrind", and fails on any
# error memcheck reports, whatever the cases' own results.
#
# Leaks are not errors here: the tests unload libraries that take the
# memory their objects hold with them, and the Qt tests keep their
# application to the end; memcheck cannot tell that from a leak.
# Debug information of unloaded libraries is kept, so a report of a fault
# in one still names its functions and lines.
#
# A build with a sanitizer registers none: its programs do not run under
# valgrind. Without valgrind (scripts/setup installs it) the tests fail and
# say so, rather than passing unseen.
find_program(QELVAR_VALGRIND valgrind)
set(QELVAR_VALGRIND_OPTIONS --tool=memcheck --error-exitcode=99 --leak-check=no --keep-debuginfo=yes
    --num-callers=40 --suppressions=${PROJECT_SOURCE_DIR}/tests/valgrind.supp)

# qelvar_valgrind_test(NAME PROGRAM [FILTER pattern...] [ARGS word...]):
# PROGRAM is a test program's target; its FILTER patterns are joined into
# one gtest filter (a pattern that matches no case is no failure, so a suite
# still to come may be named); ARGS go to the program as they stand (a Qt
# Test program's functions). Without either the program runs as it is.
function(qelvar_valgrind_test name program)
  cmake_parse_arguments(ARG "" "" "FILTER;ARGS" ${ARGN})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  if(NOT TARGET ${program} OR "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}" MATCHES "-fsanitize")
    return()
  endif()
  set(args)
  if(ARG_FILTER)
    list(JOIN ARG_FILTER ":" filter)
    set(args --gtest_filter=${filter})
  endif()
  list(APPEND args ${ARG_ARGS})
  if(QELVAR_VALGRIND)
    set(command ${QELVAR_VALGRIND} ${QELVAR_VALGRIND_OPTIONS} $<TARGET_FILE:${program}> ${args})
  else()
    # One shell command: a semicolon in it would split CMake's list.
    set(command sh -c "echo 'valgrind is not installed (scripts/setup installs it)' >&2 && exit 1")
  endif()
  add_test(NAME valgrind.${name} COMMAND ${command})
  # Under memcheck the program's own code runs some twenty-five times slower
  # too: unoptimised, as the other tests' code is, these tests took a half to
  # twice as long again (docs/build-time.md).
  # gcc compiles such a program at -O1 in less time than clang does.
  target_compile_options(${program} PRIVATE -O1)
  qelvar_compile_with_project_compiler(${program})
  # A case takes up to some twenty-five times its time under memcheck: the
  # tests start first in a parallel run, so they do not finish last alone.
  # Screenshots are painted but not written as PNG (tests/support/screenshot.h).
  # The longest, HeldClose, took 189 s in a cold run on 2 busy cores and
  # 308 s beside seven other builds and test runs on 8 cores: it runs in
  # three parts of four to six desktops (tests/CMakeLists.txt), each well
  # within the limit, as a process's start under memcheck costs as much as
  # three or four more desktops. A Qt Test program's own limit on one
  # function (5 minutes) is the test's.
  set_tests_properties(valgrind.${name} PROPERTIES LABELS valgrind
                       ENVIRONMENT "${QELVAR_TEST_ENVIRONMENT};QELVAR_NO_SCREENSHOT_FILES=1;QELVAR_TEST_LIMIT=600;QTEST_FUNCTION_TIMEOUT=600000"
                       COST 1000 TIMEOUT 600)
endfunction()
