# vexlo_require_program(<var> PACKAGE <Debian package> NAMES <name>... [PATHS <dir>...] [WINDOWS])
# finds a program the build cannot do without, as find_program(... REQUIRED) does, but when it is
# missing the configure error names the Debian package that holds it (and, for what only the
# Windows builds need, the script that installs all of that), so that a reader knows what to
# install rather than which variable was left empty.
function(vexlo_require_program var)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "WINDOWS" "PACKAGE" "NAMES;PATHS")
  find_program(${var} NAMES ${_arg_NAMES} PATHS ${_arg_PATHS})
  if(NOT ${var})
    list(GET _arg_NAMES 0 _tool)
    set(_how "install ${_arg_PACKAGE} (${_tool})")
    if(_arg_WINDOWS)
      string(APPEND _how ", or run .ci/install-deps.sh --windows")
    else()
      string(APPEND _how ", or run .ci/install-deps.sh")
    endif()
    message(FATAL_ERROR "${_tool} is missing (${var}): ${_how}")
  endif()
endfunction()
