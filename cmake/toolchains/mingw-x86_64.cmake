# Cross-compile for 64-bit Windows (x86-64) with Debian's MinGW-w64 (POSIX-threads variant).
#   cmake -S . -B build/mingw64 --toolchain cmake/toolchains/mingw-x86_64.cmake
# Packages: g++-mingw-w64-x86-64-posix (compilers, windres); wine + wine64 to run tests.
set(VEXLO_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
