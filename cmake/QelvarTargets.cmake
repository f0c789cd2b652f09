# Warnings that our own code must be clean of; third-party code never gets them.
function(qelvar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A deliverable library: its sources live in an object library "<name>_objs"
# that the shared library links whole. TEST_VARIANT adds "<name>_for_tests",
# the same library for the tests (see qelvar_test_variant).
function(qelvar_shared_library name)
  cmake_parse_arguments(ARG "TEST_VARIANT" "" "" ${ARGN})
  add_library(${name}_objs OBJECT)
  target_include_directories(${name}_objs PUBLIC ${PROJECT_SOURCE_DIR})
  qelvar_warnings(${name}_objs)
  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE ${name}_objs)
  # The platform's process-wide state is reached through the one platform
  # library, by the deliverable and by whatever links it.
  target_link_libraries(${name} PUBLIC qelplatform)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  qelvar_warnings(${name})
  if(ARG_TEST_VARIANT AND QELVAR_BUILD_TESTS)
    qelvar_test_variant(${name})
  endif()
endfunction()

# The library's test variant, build/lib/test/lib<name>.so: the shipped
# library's own object files, merged into one and made default-visible, so a
# test reaches the classes the shipped library hides, and with the shipped
# library's name, so a library that links the shipped one binds to the
# variant a test process already holds. Nothing is compiled twice. The
# shipped library's exports stay open to interposition (the platform's
# process-wide state depends on it); every other name binds within the
# variant, as it did while hidden.
set(QELVAR_TEST_LIB_DIR ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/test)
function(qelvar_test_variant name)
  if(NOT TARGET qelvar_unhide_symbols)
    add_executable(qelvar_unhide_symbols EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/unhide_symbols.cpp)
    qelvar_warnings(qelvar_unhide_symbols)
  endif()
  add_library(${name}_for_tests SHARED EXCLUDE_FROM_ALL)
  set_target_properties(${name}_for_tests PROPERTIES
    OUTPUT_NAME ${name}
    LINKER_LANGUAGE CXX
    LIBRARY_OUTPUT_DIRECTORY ${QELVAR_TEST_LIB_DIR}
    BUILD_RPATH "$ORIGIN;$ORIGIN/..")
  target_include_directories(${name}_for_tests PUBLIC ${PROJECT_SOURCE_DIR})
  # The library's folders add its sources and dependencies after this call;
  # the rest is done once they are read. (A deferred call reads its
  # arguments when it runs, hence the EVAL.)
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL qelvar_finish_test_variant [[${name}]])")
endfunction()

# The objects merged are the library's and those of the object libraries it
# links; what the shipped library links besides is linked too, other
# deliverables by their own test variants.
function(qelvar_finish_test_variant name)
  set(objects $<TARGET_OBJECTS:${name}_objs>)
  set(links)
  get_target_property(libs ${name}_objs INTERFACE_LINK_LIBRARIES)
  get_target_property(shipped ${name} LINK_LIBRARIES)
  list(APPEND libs ${shipped})
  list(REMOVE_ITEM libs ${name}_objs)
  list(REMOVE_DUPLICATES libs)
  foreach(lib ${libs})
    if(lib MATCHES "^\\$<TARGET_OBJECTS:(.+)>$")
      set(lib ${CMAKE_MATCH_1})
    endif()
    if(TARGET ${lib}_for_tests)
      list(APPEND links ${lib}_for_tests)
    elseif(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY")
        list(APPEND objects $<TARGET_OBJECTS:${lib}>)
        list(REMOVE_DUPLICATES objects)
      else()
        list(APPEND links ${lib})
      endif()
    else()
      list(APPEND links ${lib})
    endif()
  endforeach()
  target_link_libraries(${name}_for_tests PUBLIC ${links})

  set(merged ${CMAKE_CURRENT_BINARY_DIR}/${name}_for_tests.o)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name}_for_tests.dynamic)
  add_custom_command(OUTPUT ${merged}
    COMMAND ${CMAKE_LINKER} -r -o ${merged} ${objects}
    COMMAND qelvar_unhide_symbols ${merged}
    DEPENDS ${objects} qelvar_unhide_symbols
    COMMENT "Merging the objects of ${name} for its test variant"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_command(OUTPUT ${exports}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}> -DNM=${CMAKE_NM} -DOUTPUT=${exports}
            -P ${PROJECT_SOURCE_DIR}/cmake/dynamic_list.cmake
    DEPENDS ${name} ${PROJECT_SOURCE_DIR}/cmake/dynamic_list.cmake VERBATIM)
  set_source_files_properties(${merged} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${name}_for_tests PRIVATE ${merged} ${exports})
  set_target_properties(${name}_for_tests PROPERTIES LINK_DEPENDS ${exports})
  target_link_options(${name}_for_tests PRIVATE -Wl,--dynamic-list=${exports})
endfunction()

# A test program that links test variants: its code reaches their data
# through the global offset table (no copies of it in the program), and it
# finds the variants before the shipped libraries of the same names.
function(qelvar_link_test_variants target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_compile_options(${target} PRIVATE -fPIC)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/../lib/test;$ORIGIN/../lib")
  target_compile_definitions(${target} PRIVATE QELVAR_TEST_LIB_DIR="${QELVAR_TEST_LIB_DIR}")
endfunction()

# What every test runs with: Qt without a display, and a per-user settings
# folder of the build's, never the user's own.
set(QELVAR_TEST_CONFIG_HOME "${CMAKE_BINARY_DIR}/test-config")
set(QELVAR_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${QELVAR_TEST_CONFIG_HOME}")

# How many times longer the tests take in this build than in the ordinary
# one: under AddressSanitizer the programs run some two to four times
# slower. The time limits ctest keeps are scaled by it (qelvar_scale_timeouts)
# and the test code scales its waits for answers by the same factor
# (tests/support/time_scale.h).
string(TOUPPER "${CMAKE_BUILD_TYPE}" qelvar_build_config)
if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${qelvar_build_config}}" MATCHES "-fsanitize=[a-z,]*address")
  set(QELVAR_TEST_TIME_SCALE 3)
else()
  set(QELVAR_TEST_TIME_SCALE 1)
endif()

# The time limits (TIMEOUT) of the current folder's tests, in this build's
# time; called at the end of a folder that gives its tests limits.
function(qelvar_scale_timeouts)
  if(QELVAR_TEST_TIME_SCALE EQUAL 1)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} TIMEOUT limit)
    if(limit)
      math(EXPR limit "${limit} * ${QELVAR_TEST_TIME_SCALE}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
    endif()
  endforeach()
endfunction()

# Each of the current folder's tests with a time limit is told it
# (QELVAR_TEST_LIMIT, seconds), so that its own bounds on what it waits for
# come before ctest's end of it (tests/host/gui/loop_watchdog.h); called
# after qelvar_scale_timeouts.
function(qelvar_tell_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} TIMEOUT limit)
    if(limit)
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QELVAR_TEST_LIMIT=${limit}")
    endif()
  endforeach()
endfunction()

# One test executable per test folder; every *_test.cpp in it belongs to it.
# VARIANTS names the deliverables whose test variants it links. COST is about
# the seconds its cases take on 2 cores: ctest has no record of its tests'
# times in a fresh clone, and starts the longest first by it, so that a run
# does not end with one of them alone.
#
# A program whose cases together come near a third of the time limit on a
# busy 2-core machine runs as several ctest entries, each with its own limit
# and beside the others:
#   SPLIT PART=FILTER ...  the cases the gtest filter names, as <name>.PART
#                          (PART/N=FILTER: those in N entries <name>.PART.1..N);
#   SHARDS N               the cases no part names, in N entries
#                          <name>.1..N instead of the one entry <name>.
# The cases no part names always run (in <name> or its shards), and the
# shards deal the cases out among themselves by gtest's own sharding, one
# case each in turn: a case added to the program falls into an entry by
# itself, with nothing to register.
function(qelvar_test name)
  cmake_parse_arguments(ARG "" "COST;SHARDS" "LIBS;DEPENDS;VARIANTS;SPLIT" ${ARGN})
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
  if(ARG_VARIANTS)
    list(TRANSFORM ARG_VARIANTS APPEND _for_tests)
    qelvar_link_test_variants(${name} ${ARG_VARIANTS})
  endif()
  qelvar_warnings(${name})
  if(QELVAR_TEST_CASE_PROCESSES)
    qelvar_register_gtest(${name} ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${QELVAR_TEST_CONFIG_HOME}")
    return()
  endif()
  set(entries)
  set(rest_filter)
  if(ARG_SPLIT)
    set(split_off)
    foreach(part ${ARG_SPLIT})
      string(FIND "${part}" "=" equals)
      if(equals LESS 1)
        message(FATAL_ERROR "qelvar_test(${name}): SPLIT takes PART=FILTER or PART/N=FILTER, not ${part}")
      endif()
      string(SUBSTRING "${part}" 0 ${equals} part_name)
      math(EXPR equals "${equals} + 1")
      string(SUBSTRING "${part}" ${equals} -1 filter)
      if(filter MATCHES "-")
        # The rest runs every case that no part's filter names.
        message(FATAL_ERROR "qelvar_test(${name}): a SPLIT filter names cases, it takes none out: ${part}")
      endif()
      set(part_shards 1)
      if(part_name MATCHES "^(.+)/([1-9][0-9]*)$")
        set(part_name ${CMAKE_MATCH_1})
        set(part_shards ${CMAKE_MATCH_2})
      endif()
      qelvar_test_entries(${name} ${name}.${part_name} ${part_shards} --gtest_filter=${filter})
      list(APPEND entries ${part_entries})
      list(APPEND split_off ${filter})
    endforeach()
    list(JOIN split_off ":" split_off)
    set(rest_filter --gtest_filter=-${split_off})
  endif()
  set(shards 1)
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  qelvar_test_entries(${name} ${name} ${shards} ${rest_filter})
  list(APPEND entries ${part_entries})
  if(ARG_COST)
    set_tests_properties(${entries} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# The ctest entries of a program: <entry> running the program with the
# given arguments, or with count above 1, <entry>.1 to <entry>.<count>, each
# the cases gtest's sharding gives it. Their names in part_entries.
function(qelvar_test_entries program entry count)
  set(names)
  if(count EQUAL 1)
    list(APPEND names ${entry})
    add_test(NAME ${entry} COMMAND ${program} --gtest_brief=1 ${ARGN})
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${QELVAR_TEST_CONFIG_HOME}")
  else()
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      list(APPEND names ${entry}.${number})
      add_test(NAME ${entry}.${number} COMMAND ${program} --gtest_brief=1 ${ARGN})
      set_tests_properties(${entry}.${number} PROPERTIES
                           ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${index}"
                           ENVIRONMENT_MODIFICATION "XDG_CONFIG_HOME=set:${QELVAR_TEST_CONFIG_HOME}")
    endforeach()
  endif()
  set(part_entries ${names} PARENT_SCOPE)
endfunction()

# A test program's cases run in one process by default: starting a test
# program costs about a tenth of a second of processor time (loading it and
# its libraries), which over 3,600 cases was most of a 2-core run's test
# time. With QELVAR_TEST_CASE_PROCESSES each case is a test of its own, in a
# process of its own, and can be chosen by name (ctest -R).
option(QELVAR_TEST_CASE_PROCESSES "Run each test case in a process of its own" OFF)
function(qelvar_register_gtest name)
  if(QELVAR_TEST_CASE_PROCESSES)
    # The discovery passes each property one value.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARGN})
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARGN})
  endif()
endfunction()

# Every target defined in the source folder dir and the folders below it, in
# out_var.
function(qelvar_targets_below dir out_var)
  set(found)
  set(folders ${dir})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND found ${targets})
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Makes the custom target depend on every target defined in the source
# folder dir and the folders below it that an ordinary build makes.
function(qelvar_depend_on_targets_below custom dir)
  qelvar_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_target_property(type ${target} TYPE)
    if(NOT excluded AND NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${custom} ${target})
    endif()
  endforeach()
endfunction()
