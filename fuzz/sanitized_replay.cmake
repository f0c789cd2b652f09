# The replaying fuzz targets of the ordinary build run under AddressSanitizer
# and UndefinedBehaviorSanitizer, so that a seed that reads one byte past a
# record, or takes an index one too far, fails the test run instead of
# passing unseen. A sanitizer checks only the code it instrumented: each
# target's own files are compiled with it, and the libraries the targets
# link (the platform, the core with its readers, the simulator, the script
# reader) are compiled with it once more, into copies of their own that
# every target shares. The shipped libraries keep their own flags.
#
# Included by fuzz/CMakeLists.txt in the ordinary build, after the test
# code's compiler is set: the copies are compiled as the targets' own files
# are (clang where the machine has it, -O0, in batches).

set(QELVAR_REPLAY_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
# The standard library's own checks are compiled in too: an index one past a
# vector's or a span's end, which AddressSanitizer misses while it lies in
# memory the container holds (its capacity, the rest of the file), ends the
# replay at once.
set(QELVAR_REPLAY_LIBRARY_CHECKS -D_GLIBCXX_ASSERTIONS)
# The reports name the input (the replay prints it first) and the place;
# leaks are reported too, as the fuzzer does.
set(QELVAR_REPLAY_SANITIZER_ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")

# Where the launcher compiles with clang, the programs are linked by clang
# too, so that the sanitizers' runtime is the one the objects were made for.
function(qelvar_link_like_compile target)
  if(QELVAR_TEST_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_LINKER_LAUNCHER ${QELVAR_TEST_LAUNCHER})
  endif()
endfunction()

# A library's name for its sanitized copy, or the name itself when it has
# none; genexes naming a copied library's objects or link-only use name the
# copy's.
function(qelvar_sanitized_names out_var)
  get_property(copied GLOBAL PROPERTY QELVAR_SANITIZED_LIBRARIES)
  set(names)
  foreach(item ${ARGN})
    if(item MATCHES "^::@")
      # The markers of a link made from another folder; target names are
      # global, so the copy needs none.
      continue()
    endif()
    foreach(lib ${copied})
      if(item STREQUAL lib)
        set(item ${lib}_sanitized)
      elseif(item MATCHES "^\\$<(TARGET_OBJECTS|LINK_ONLY):${lib}>$")
        set(item "$<${CMAKE_MATCH_1}:${lib}_sanitized>")
      endif()
    endforeach()
    list(APPEND names ${item})
  endforeach()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# <lib>_sanitized: the library's sources compiled again with the sanitizers,
# of the library's own kind (an object library stays one, so nothing that
# only registers itself is left out of a program), with its include folders,
# definitions and options, linking the copies of the libraries it links.
# Copy a library after those it links.
function(qelvar_sanitized_copy lib)
  get_target_property(type ${lib} TYPE)
  string(REGEX REPLACE "_LIBRARY$" "" kind ${type})
  get_target_property(dir ${lib} SOURCE_DIR)
  get_target_property(sources ${lib} SOURCES)
  set(absolute)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
    list(APPEND absolute ${source})
  endforeach()
  add_library(${lib}_sanitized ${kind} ${absolute})
  set_property(GLOBAL APPEND PROPERTY QELVAR_SANITIZED_LIBRARIES ${lib})
  # Apart from the shipped libraries: a copy is for the replays alone, and
  # what the program loads from lib/ defines the process's state once.
  set_target_properties(${lib}_sanitized PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/sanitized)
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                   INTERFACE_COMPILE_DEFINITIONS POSITION_INDEPENDENT_CODE
                   CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
    get_target_property(value ${lib} ${property})
    # A visibility set OFF is kept too: a shared library that shows all it
    # holds must show it in its copy.
    if(value OR value STREQUAL "OFF")
      set_target_properties(${lib}_sanitized PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  # After this folder's own options (-O0), so theirs come first.
  get_target_property(options ${lib} COMPILE_OPTIONS)
  if(options)
    target_compile_options(${lib}_sanitized PRIVATE ${options})
  endif()
  target_compile_options(${lib}_sanitized PRIVATE ${QELVAR_REPLAY_SANITIZERS} ${QELVAR_REPLAY_LIBRARY_CHECKS})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${lib} ${property})
    if(value)
      qelvar_sanitized_names(value ${value})
      set_target_properties(${lib}_sanitized PROPERTIES ${property} "${value}")
    endif()
  endforeach()
endfunction()

# A test program checked as the replays are, for faults whose only sign is
# a read or write outside a buffer: its files compiled with the sanitizers,
# on the copies of the libraries, built beside the replays and run with
# them (label "sanitized"). The sources are the test's and those of the
# code it tests.
function(qelvar_sanitized_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  qelvar_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY QELVAR_SANITIZED_TESTS ${name})
  # Built with the replays, beside the other tests (scripts/test).
  add_dependencies(fuzz_targets ${name})
  # Run as a user runs the tests, in folders of the user's own
  # ($TMPDIR, $XDG_RUNTIME_DIR), which it must leave as it found them.
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DINPUTS=--gtest_brief=1 -DRUNTIME=ON
                   -P ${PROJECT_SOURCE_DIR}/cmake/QelvarLeavesNothing.cmake)
  set_tests_properties(${name} PROPERTIES LABELS sanitized
                       ENVIRONMENT "${QELVAR_TEST_ENVIRONMENT};${QELVAR_REPLAY_SANITIZER_ENVIRONMENT}")
endfunction()

# Every replaying fuzz target (qelvar_fuzz_entry keeps their names) and
# every sanitized test compiled and linked with the sanitizers, on the
# copies of the libraries. Call it once the targets are complete.
function(qelvar_sanitize_replays)
  get_property(targets GLOBAL PROPERTY QELVAR_REPLAYING_FUZZ_TARGETS)
  get_property(tests GLOBAL PROPERTY QELVAR_SANITIZED_TESTS)
  foreach(target ${targets} ${tests})
    get_target_property(links ${target} LINK_LIBRARIES)
    qelvar_sanitized_names(links ${links})
    set_target_properties(${target} PROPERTIES LINK_LIBRARIES "${links}")
    target_compile_options(${target} PRIVATE ${QELVAR_REPLAY_SANITIZERS} ${QELVAR_REPLAY_LIBRARY_CHECKS})
    target_link_options(${target} PRIVATE ${QELVAR_REPLAY_SANITIZERS})
    set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/../lib/sanitized;$ORIGIN/../lib")
    qelvar_link_like_compile(${target})
  endforeach()
endfunction()

# The libraries the targets link, each after those it links.
foreach(lib qelplatform parlex_objs qeldecoder qelvardll_objs qelsim qelscriptreader)
  qelvar_sanitized_copy(${lib})
endforeach()
