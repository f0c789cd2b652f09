# Runs a program with a temporary folder of its own ($TMPDIR), and with
# RUNTIME a runtime folder of its own too ($XDG_RUNTIME_DIR, mode 0700, as
# a user's is), and fails when the program fails or leaves anything in
# either: a fuzz target's replay runs thousands of times a day and must not
# fill /tmp, and a test run in a user's /run/user/UID must not collect a
# folder a run. With FAULT, the program is one that ends on that fault
# ($QELVAR_FAULT_SIGNAL), and must end so, leaving the folders as empty.
# Without FOLDER both folders are made in the caller's $TMPDIR (else
# /tmp), under a short name: the program's sockets in them stay within
# the length a socket's path may have.
#
#   cmake -DPROGRAM=<program> [-DFOLDER=<temporary folder>] [-DRUNTIME=ON]
#         [-DINPUTS=<arguments, separated by "|">] [-DFAULT=ABRT|SEGV|KILL]
#         -P QelvarLeavesNothing.cmake
set(own)
if(NOT FOLDER)
  set(parent "$ENV{TMPDIR}")
  if(parent STREQUAL "" OR NOT IS_DIRECTORY "${parent}")
    set(parent /tmp)
  endif()
  string(RANDOM LENGTH 8 tag)
  set(own "${parent}/qelvar-${tag}")
  set(FOLDER "${own}/tmp")
endif()
set(folders "${FOLDER}")
set(environment "TMPDIR=${FOLDER}" "QELVAR_FAULT_SIGNAL=${FAULT}")
if(RUNTIME)
  if(own)
    set(runtime "${own}/run")
  else()
    set(runtime "${FOLDER}-run")
  endif()
  list(APPEND folders "${runtime}")
  list(APPEND environment "XDG_RUNTIME_DIR=${runtime}")
endif()
foreach(folder IN LISTS folders)
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
endforeach()
if(RUNTIME)
  file(CHMOD "${runtime}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
string(REPLACE "|" ";" inputs "${INPUTS}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${PROGRAM}" ${inputs}
                RESULT_VARIABLE result)
set(failure)
if(FAULT AND result STREQUAL "0")
  set(failure "${PROGRAM} ended without the fault ${FAULT}")
elseif(NOT FAULT AND NOT result STREQUAL "0")
  set(failure "${PROGRAM} ended with ${result}")
endif()
set(left)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES true "${folder}/*")
  list(APPEND left ${found})
  file(REMOVE_RECURSE "${folder}")
endforeach()
if(own)
  file(REMOVE_RECURSE "${own}")
endif()
if(left)
  list(APPEND failure "${PROGRAM} left behind: ${left}")
endif()
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
