# The shared C++ runtime of the MinGW-w64 cross compiler, which both DLLs and every program
# load: libstdc++-6.dll, libgcc's DLL (libgcc_s_dw2-1.dll on i686, libgcc_s_seh-1.dll on x86-64:
# VEXLO_MINGW_LIBGCC_DLL of the toolchain file) and libwinpthread-1.dll. Never linked statically,
# since objects, strings and exceptions cross the DLL boundary: a caller ships them beside the
# DLLs, and the tests under Wine find them on WINEPATH.
#
#   vexlo_mingw_runtime_dlls(<variable>)
#
# sets <variable> to the three files' real paths, as the compiler itself finds them.
function(vexlo_mingw_runtime_dlls variable)
  set(files "")
  if(NOT VEXLO_MINGW_LIBGCC_DLL)
    message(FATAL_ERROR "VEXLO_MINGW_LIBGCC_DLL is not set: configure with a toolchain of "
                        "cmake/toolchains/")
  endif()
  foreach(dll libstdc++-6.dll ${VEXLO_MINGW_LIBGCC_DLL} libwinpthread-1.dll)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${file}")   # an unknown file is echoed back as it was given
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know ${dll}")
    endif()
    file(REAL_PATH "${file}" file)
    list(APPEND files "${file}")
  endforeach()
  set(${variable} "${files}" PARENT_SCOPE)
endfunction()
