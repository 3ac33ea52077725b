# Cross-compile for 32-bit Windows with Debian's MinGW-w64 (POSIX-threads variant).
#   cmake -S . -B build/mingw --toolchain cmake/toolchains/mingw-i686.cmake
# Packages: g++-mingw-w64-i686-posix (compilers, windres); wine + wine32:i386 to run tests.
set(VEXLO_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
