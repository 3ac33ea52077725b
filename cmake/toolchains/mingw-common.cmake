# What the Windows toolchains share: Debian's MinGW-w64 cross compilers (POSIX-threads variant),
# the sysroot search rules and Wine as the emulator of target programs. Included by
# mingw-i686.cmake and mingw-x86_64.cmake after each sets VEXLO_MINGW_ARCH; everything that
# differs between the two arches is in the table below, and nowhere else.
set(CMAKE_SYSTEM_NAME Windows)

if(VEXLO_MINGW_ARCH STREQUAL "i686")
  set(CMAKE_SYSTEM_PROCESSOR x86)
  # GCC's exceptions on 32-bit Windows unwind by DWARF-2 tables; the runtime DLL says so.
  set(VEXLO_MINGW_LIBGCC_DLL libgcc_s_dw2-1.dll)
  set(VEXLO_WINE_ARCH win32)
  # /usr/bin/wine, which runs the 32-bit loader of Debian's wine32.
  set(VEXLO_WINE_LOADER wine)
  set(VEXLO_WINE_PACKAGE wine32:i386)
  set(VEXLO_MINGW_PACKAGE g++-mingw-w64-i686-posix)
  # MSVC-mode callers and import libraries of the C interface (clang-cl, llvm-dlltool). Only
  # 32-bit x86 has a second calling convention, stdcall, for its callers to be built with.
  set(VEXLO_MSVC_TARGET i686-pc-windows-msvc)
  set(VEXLO_DLLTOOL_MACHINE i386)
  set(VEXLO_WINDOWS_STDCALL ON)
elseif(VEXLO_MINGW_ARCH STREQUAL "x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
  # On x86-64 exceptions unwind through the system's SEH tables.
  set(VEXLO_MINGW_LIBGCC_DLL libgcc_s_seh-1.dll)
  set(VEXLO_WINE_ARCH win64)
  # Debian's wine64 puts its loader in /usr/lib/wine and no command on the PATH.
  set(VEXLO_WINE_LOADER wine64)
  set(VEXLO_WINE_PACKAGE wine64)
  set(VEXLO_MINGW_PACKAGE g++-mingw-w64-x86-64-posix)
  set(VEXLO_MSVC_TARGET x86_64-pc-windows-msvc)
  set(VEXLO_DLLTOOL_MACHINE i386:x86-64)
  set(VEXLO_WINDOWS_STDCALL OFF)
else()
  message(FATAL_ERROR "VEXLO_MINGW_ARCH is '${VEXLO_MINGW_ARCH}': i686 or x86_64")
endif()

set(MINGW_TRIPLET ${VEXLO_MINGW_ARCH}-w64-mingw32)
# The -posix variants: the win32 thread model of GCC 12 has no std::thread/std::mutex.
# (The plain <triplet>-g++ is an update-alternatives link that defaults to -win32.)
set(CMAKE_C_COMPILER   ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLET}-windres)
# Without the cross compiler CMake would only say that it found no C compiler: name the package.
find_program(VEXLO_MINGW_CXX ${CMAKE_CXX_COMPILER})
if(NOT VEXLO_MINGW_CXX)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} is missing: install ${VEXLO_MINGW_PACKAGE}, "
                      "or run .ci/install-deps.sh --windows")
endif()

# Search headers/libraries/packages only in the target sysroot, programs only on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime stays shared (libstdc++-6.dll, ${VEXLO_MINGW_LIBGCC_DLL}, libwinpthread-1.dll):
# objects, strings and exceptions cross DLL boundaries, so never add -static-libgcc or
# -static-libstdc++ here or anywhere else.

# Run target executables (add_test, gtest_discover_tests, try_run) through Wine.
# cmake/Wine.cmake configures this wrapper into the build folder.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run.sh")
endif()
