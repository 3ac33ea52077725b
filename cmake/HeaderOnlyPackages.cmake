# Header-only Debian packages for every build, the Windows cross build included.
#
# The MinGW-w64 compiler does not search /usr/include, and adding that folder would bring
# glibc's headers along. So each package gets a folder of its own in the build tree that holds
# only links to the package's headers, and targets see that folder as a system include folder
# (the packages' headers are not ours to keep free of warnings).
#
#   vexlo_header_only_package(<target> HEADER <a header of it> ENTRIES <files and folders...>)
#
# defines the INTERFACE target <target> once the header is found under /usr/include.
function(vexlo_header_only_package target)
  cmake_parse_arguments(ARG "" "HEADER" "ENTRIES" ${ARGN})
  if(TARGET ${target})
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${target}" id)
  find_path(VEXLO_${id}_ROOT "${ARG_HEADER}" PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            NO_DEFAULT_PATH)
  if(NOT VEXLO_${id}_ROOT)
    message(FATAL_ERROR "${ARG_HEADER} not found in /usr/include: install its Debian package")
  endif()
  set(folder "${CMAKE_BINARY_DIR}/header-only/${id}")
  file(MAKE_DIRECTORY "${folder}")
  foreach(entry IN LISTS ARG_ENTRIES)
    file(CREATE_LINK "${VEXLO_${id}_ROOT}/${entry}" "${folder}/${entry}" SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${folder}"
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${folder}")
endfunction()
