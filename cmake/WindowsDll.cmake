# What a DLL of this project needs on Windows and nothing elsewhere:
#   vexlo_windows_dll(<target> <description>)
# names the file <target>.dll (CMake's Windows-GNU rules would prefix "lib") and gives it a
# version resource (cmake/version.rc.in, compiled by windres) with the project's version, the
# file name and the product name. On other platforms it does nothing.

if(WIN32)
  enable_language(RC)
endif()

function(vexlo_windows_dll target description)
  if(NOT WIN32)
    return()
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "")
  set(VEXLO_RC_FILE_NAME "${target}.dll")
  set(VEXLO_RC_INTERNAL_NAME "${target}")
  set(VEXLO_RC_DESCRIPTION "${description}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
