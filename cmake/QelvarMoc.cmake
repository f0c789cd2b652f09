# AUTOMOC runs moc once for every header and source that declares a Qt
# object. moc follows the includes it can find, to read their macros; given
# the compiler's own include folders it read some 400 files of the standard
# library for every header, which took 1.1 s of processor time a run and
# 116 s for the frame library alone. Run through
# moc_without_compiler_headers.sh, it is given the project's and Qt's folders
# only (Qt's headers carry the Q_MOC_INCLUDE lines moc copies into its
# output) and writes the same files in less than half the time.
function(qelvar_moc_without_compiler_headers)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(QELVAR_MOC_EXECUTABLE Qt6::moc LOCATION)
  set(QELVAR_MOC_DROPPED_FOLDERS)
  foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(APPEND QELVAR_MOC_DROPPED_FOLDERS " \"${folder}\"")
  endforeach()
  set(wrapper ${PROJECT_BINARY_DIR}/cmake/moc_without_compiler_headers.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc_without_compiler_headers.sh.in ${wrapper}
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE
                 @ONLY)
  qelvar_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
