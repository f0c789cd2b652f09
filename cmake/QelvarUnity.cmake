# Unity builds: each of the project's own libraries and programs is compiled
# in batches of its source files, one compiler run per batch, so the headers
# the files share (Qt's above all) are parsed once a batch instead of once a
# file. Third-party code and the test programs are left as they are.
option(QELVAR_UNITY_BUILD "Compile the project's libraries and programs in batches of files" ON)
set(QELVAR_UNITY_BATCH_SIZE 32 CACHE STRING
    "Source files in one batch of a unity build (see docs/build-time.md)")

# Turns the batches on for every library and program defined in the given
# source folders and the folders below them. Call it after the folders are
# added.
function(qelvar_unity_build)
  if(NOT QELVAR_UNITY_BUILD)
    return()
  endif()
  foreach(dir ${ARGN})
    qelvar_unity_build_folder(${dir})
  endforeach()
endfunction()

function(qelvar_unity_build_folder dir)
  qelvar_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${QELVAR_UNITY_BATCH_SIZE})
    endif()
  endforeach()
endfunction()
