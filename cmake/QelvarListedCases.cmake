# Fails naming every Qt Test case that no test runs, where a program's cases
# are shared out among tests by hand (a list of functions and rows per
# test): a case left out of every list would otherwise never run, and
# nothing would say so.
#
# cmake -DPROGRAM=<test program> -DLISTED=<file> [-DCLASSED=ON] [-DWHERE=<text>]
#       -P QelvarListedCases.cmake
#
# LISTED holds a line per selection a test passes, "<class>\t<selection>":
# the selection a function, "function:row", or empty for the whole class.
# CLASSED: the program runs the class its first argument names and, without
# one, lists its classes after "the classes:"; a class no line names is
# reported too. Without it the program runs one class, which the lines name
# all the same. WHERE says where the lists are kept.
#
# Listing the cases runs none of them, and leaves nothing behind: the
# program lists them with a TMPDIR of this check's own, and whatever it
# left there fails the check, named.
cmake_minimum_required(VERSION 3.20)
if(NOT PROGRAM OR NOT LISTED)
  message(FATAL_ERROR "usage: cmake -DPROGRAM=<program> -DLISTED=<file> [-DCLASSED=ON] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

set(parent "$ENV{TMPDIR}")
if(parent STREQUAL "" OR NOT IS_DIRECTORY "${parent}")
  set(parent /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(own "${parent}/qelvar-listed-${tag}")
file(MAKE_DIRECTORY "${own}/tmp")
set(ENV{TMPDIR} "${own}/tmp")
# Without a runtime folder the toolkit would make one in TMPDIR, as the
# test runs give it one.
if("$ENV{XDG_RUNTIME_DIR}" STREQUAL "")
  file(MAKE_DIRECTORY "${own}/runtime")
  file(CHMOD "${own}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{XDG_RUNTIME_DIR} "${own}/runtime")
endif()
# Ends the check with the message, its folders gone.
macro(fail text)
  file(REMOVE_RECURSE "${own}")
  message(FATAL_ERROR "${text}")
endmacro()

file(STRINGS "${LISTED}" lines)
set(classes)
foreach(line IN LISTS lines)
  string(FIND "${line}" "\t" tab)
  string(SUBSTRING "${line}" 0 ${tab} class)
  math(EXPR tab "${tab} + 1")
  string(SUBSTRING "${line}" ${tab} -1 selection)
  string(MAKE_C_IDENTIFIER "${class}" key)
  if(selection STREQUAL "")
    set(whole_${key} TRUE)
  else()
    list(APPEND selections_${key} "${selection}")
  endif()
  list(APPEND classes "${class}")
endforeach()
list(REMOVE_DUPLICATES classes)

set(missing)
if(CLASSED)
  execute_process(COMMAND "${PROGRAM}" OUTPUT_VARIABLE out ERROR_VARIABLE usage TIMEOUT 60)
  string(FIND "${usage}" "the classes:" at)
  if(at LESS 0)
    fail("${PROGRAM} listed no classes; it said: ${usage}")
  endif()
  math(EXPR at "${at} + 12")
  string(SUBSTRING "${usage}" ${at} -1 named)
  string(STRIP "${named}" named)
  string(REGEX REPLACE "[ \n]+" ";" program_classes "${named}")
  foreach(class IN LISTS program_classes)
    if(NOT class IN_LIST classes)
      list(APPEND missing "the class ${class}")
    endif()
  endforeach()
endif()

foreach(class IN LISTS classes)
  string(MAKE_C_IDENTIFIER "${class}" key)
  if(whole_${key})
    continue()
  endif()
  set(args)
  if(CLASSED)
    set(args "${class}")
  endif()
  execute_process(COMMAND "${PROGRAM}" ${args} -datatags OUTPUT_VARIABLE tags ERROR_VARIABLE errors
                  RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    fail("${PROGRAM} ${args} -datatags ended with ${status}: ${errors}")
  endif()
  string(REPLACE ";" "\\;" tags "${tags}")
  string(REPLACE "\n" ";" tags "${tags}")
  foreach(entry IN LISTS tags)
    # "<class> <function>[ <row>]": the row is the rest of the line.
    if(NOT entry MATCHES "^[^ ]+ ([^ ]+)( (.*))?$")
      continue()
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(case "${function}")
    if(NOT "${CMAKE_MATCH_3}" STREQUAL "")
      set(case "${function}:${CMAKE_MATCH_3}")
    endif()
    if(NOT function IN_LIST selections_${key} AND NOT case IN_LIST selections_${key})
      string(STRIP "${class} ${case}" named_case)
      list(APPEND missing "${named_case}")
    endif()
  endforeach()
endforeach()

file(GLOB left RELATIVE "${own}/tmp" LIST_DIRECTORIES true "${own}/tmp/*")
if(left)
  list(JOIN left " " left)
  fail("${PROGRAM}, listing its cases, left this in TMPDIR: ${left}")
endif()
file(REMOVE_RECURSE "${own}")
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "no test runs these cases of ${PROGRAM}; name each in a test's list ${WHERE}:\n  ${missing}")
endif()
list(LENGTH classes count)
message(STATUS "every case of ${PROGRAM} runs in a test (${count} classes listed)")
