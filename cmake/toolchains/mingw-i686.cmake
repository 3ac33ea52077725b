# Cross-compile for 32-bit Windows with Debian's MinGW-w64 (POSIX-threads variant).
#   cmake -S . -B build/mingw --toolchain cmake/toolchains/mingw-i686.cmake
# Packages: g++-mingw-w64-i686-posix (compilers, windres); wine + wine32:i386 to run tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(MINGW_TRIPLET i686-w64-mingw32)
# The -posix variants: the win32 thread model of GCC 12 has no std::thread/std::mutex.
# (The plain i686-w64-mingw32-g++ is an update-alternatives link that defaults to -win32.)
set(CMAKE_C_COMPILER   ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLET}-windres)

# Search headers/libraries/packages only in the target sysroot, programs only on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime stays shared (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll):
# objects, strings and exceptions cross DLL boundaries, so never add -static-libgcc or
# -static-libstdc++ here or anywhere else.

# Run target executables (add_test, gtest_discover_tests, try_run) through Wine.
# cmake/Wine.cmake configures this wrapper into the build folder.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run.sh")
endif()
