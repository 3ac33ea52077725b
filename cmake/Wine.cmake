# Runs cross-compiled Windows tests under Wine. include() it after include(CTest) or
# enable_testing() and after CMAKE_RUNTIME_OUTPUT_DIRECTORY is set; on other platforms only
# vexlo_gtest_discover_tests() is defined.
#
# When cross-compiling to Windows it
#  - configures ${CMAKE_BINARY_DIR}/wine-run.sh, the CMAKE_CROSSCOMPILING_EMULATOR that
#    cmake/toolchains/mingw-common.cmake names: private WINEPREFIX under the build folder, of
#    the toolchain's arch (VEXLO_WINE_ARCH) and run by its loader (VEXLO_WINE_LOADER),
#    WINEPATH = compiler runtime DLLs + libwinpthread-1.dll + the build's bin folder;
#  - adds the target `wine-prefix` (part of ALL) that creates the prefix once with
#    `wine-run.sh --init` (wineboot -i, then wineserver -w), so that test discovery and
#    ctest -j never race to create it and never time out on it.

include(GoogleTest)

# gtest_discover_tests() with settings that survive Wine: discovery at ctest time (the build
# runs no Windows code), a generous discovery timeout, and the prefix created beforehand.
function(vexlo_gtest_discover_tests target)
  if(TARGET wine-prefix)
    add_dependencies(${target} wine-prefix)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${ARGN})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN})
  endif()
endfunction()

if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
  return()
endif()

# The loader of the toolchain's arch: Debian's wine64 installs /usr/lib/wine/wine64 and puts no
# command on the PATH. One wineserver serves both arches: /usr/bin/wineserver runs the 64-bit
# one when wine64 is installed, and that one serves 32-bit prefixes too.
vexlo_require_program(WINE_EXECUTABLE PACKAGE ${VEXLO_WINE_PACKAGE} NAMES ${VEXLO_WINE_LOADER}
                      PATHS /usr/lib/wine WINDOWS)
vexlo_require_program(WINESERVER_EXECUTABLE PACKAGE wine NAMES wineserver WINDOWS)
set(WINE_ARCH ${VEXLO_WINE_ARCH})

# Folders of the shared C++ runtime DLLs, as the compiler itself finds them.
include(${CMAKE_CURRENT_LIST_DIR}/MingwRuntime.cmake)
vexlo_mingw_runtime_dlls(_runtime_dlls)
set(_wine_path "")
foreach(_file IN LISTS _runtime_dlls)
  get_filename_component(_dir "${_file}" DIRECTORY)
  list(APPEND _wine_path "${_dir}")
endforeach()
if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  list(APPEND _wine_path "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endif()
list(REMOVE_DUPLICATES _wine_path)
# Wine takes Unix paths in WINEPATH, separated by ';' (which is also CMake's list separator).
set(WINE_PATH "${_wine_path}")
set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")

configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run.sh"
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

add_custom_command(
  OUTPUT "${WINE_PREFIX}/system.reg"
  COMMAND "${CMAKE_BINARY_DIR}/wine-run.sh" --init
  DEPENDS "${CMAKE_BINARY_DIR}/wine-run.sh"
  COMMENT "Creating the Wine prefix ${WINE_PREFIX}"
  VERBATIM)
add_custom_target(wine-prefix ALL DEPENDS "${WINE_PREFIX}/system.reg")
