# Runs a fuzz target's replay with a temporary folder of its own ($TMPDIR)
# and fails when the replay fails or leaves anything in that folder: a
# target that runs thousands of times a day must not fill /tmp. With FAULT,
# the program is one that ends on that fault ($QELVAR_FAULT_SIGNAL), and
# must end so, leaving the folder as empty.
#
#   cmake -DPROGRAM=<replay program> -DFOLDER=<temporary folder>
#         [-DINPUTS=<files or folders, separated by "|">] [-DFAULT=ABRT|SEGV|KILL]
#         -P replay_leaves_nothing.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
string(REPLACE "|" ";" inputs "${INPUTS}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${FOLDER}" "QELVAR_FAULT_SIGNAL=${FAULT}"
                        "${PROGRAM}" ${inputs}
                RESULT_VARIABLE result)
if(FAULT AND result STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended without the fault ${FAULT}")
elseif(NOT FAULT AND NOT result STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
file(GLOB left LIST_DIRECTORIES true "${FOLDER}/*")
if(left)
  message(FATAL_ERROR "${PROGRAM} left behind: ${left}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
