# Writes the linker's dynamic list for a library's test variant: the names
# the shipped library exports or takes from other modules, which stay open to
# interposition exactly as there (the variant may link a static library's
# copy of a name the shipped one takes from another library); every other
# name of the variant binds within it, as it did while hidden.
# Run with -DLIBRARY=<shipped .so> -DNM=<nm> -DOUTPUT=<file>.
execute_process(COMMAND ${NM} -D --format=just-symbols ${LIBRARY}
                OUTPUT_VARIABLE names RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list the exports of ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" names "${names}")
string(REPLACE "\n" "\";\n  \"" names "${names}")
file(WRITE ${OUTPUT}.new "{\n  \"${names}\";\n};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
