# cmake -DDOXYGEN=<doxygen> -DDIR=<folder of the Doxyfile> -DHEADERS=<header;...> -P RunDoxygen.cmake
# Writes DIR/html afresh from DIR/Doxyfile. Doxygen warns of no name in a header that has no
# file comment, so a header without one is refused first; a failed run leaves no html behind,
# so that the next build runs it again rather than finding it up to date.
foreach(_header IN LISTS HEADERS)
  file(STRINGS ${_header} _file_command REGEX "^(///|/\\*\\*) \\\\file" LIMIT_COUNT 1)
  if(NOT _file_command)
    message(FATAL_ERROR "${_header}: no file comment (\"/// \\file\" or \"/** \\file\"), so "
                        "Doxygen would not report its undocumented names")
  endif()
endforeach()
file(REMOVE_RECURSE ${DIR}/html)
execute_process(COMMAND ${DOXYGEN} Doxyfile WORKING_DIRECTORY ${DIR} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  file(REMOVE_RECURSE ${DIR}/html)
  message(FATAL_ERROR "Doxygen refused the public headers (above)")
endif()
