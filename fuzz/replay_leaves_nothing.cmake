# Runs a fuzz target's replay with a temporary folder of its own ($TMPDIR)
# and fails when the replay fails or leaves anything in that folder: a
# target that runs thousands of times a day must not fill /tmp.
#
#   cmake -DPROGRAM=<replay program> -DFOLDER=<temporary folder>
#         -DINPUTS=<files or folders, separated by "|"> -P replay_leaves_nothing.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
string(REPLACE "|" ";" inputs "${INPUTS}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${FOLDER}" "${PROGRAM}" ${inputs}
                RESULT_VARIABLE result)
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
file(GLOB left LIST_DIRECTORIES true "${FOLDER}/*")
if(left)
  message(FATAL_ERROR "${PROGRAM} left behind: ${left}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
