#!/usr/bin/env bash
# Installs the Debian packages the build and the checks need, when they are missing.
#   install-deps.sh            what every Linux build and check needs
#   install-deps.sh --windows  the MinGW-w64 cross compiler and Wine, for the Windows DLLs
set -euo pipefail

# Wine is installed with what it recommends, as it was measured to work.
options=(--no-install-recommends)
if [[ ${1:-} == --windows ]]; then
  # wine32 is an i386 package; plain `wine` alone would bring the 64-bit loader only. wine64
  # adds the 64-bit loader (/usr/lib/wine/wine64) and wineserver64, for the x86-64 DLLs.
  packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64)
  # Callers of the C interface's DLL built as MSVC builds them: clang-cl (clang-tools-14) and
  # lld-link (lld); llvm-dlltool (llvm) makes the MSVC import libraries from .def files.
  packages+=(clang-tools-14 lld llvm)
  options=()
else
  packages=(cmake ninja-build gcc g++ clang clang-format googletest libgtest-dev libgmock-dev
            libbenchmark-dev valgrind libclang-rt-14-dev pkg-config)
  # Header-only libraries: RapidJSON (the JSON wire form), CLI11 (vexlo-tree), Asio (the browse
  # client and server).
  packages+=(rapidjson-dev libcli11-dev libasio-dev)
  # OpenSSL under Asio's TLS streams (vexlo-browsed and VexloBrowseClient on Linux); its
  # command makes the tests' certificates.
  packages+=(libssl-dev openssl)
  # The benchmarks' protobuf peer, and python3 for bench/compare and the checks of the headers
  # and of the documents' samples; xxd, which one of those samples runs.
  packages+=(libprotobuf-dev protobuf-compiler python3 xxd)
  # The Python package's wheel, built offline by Debian's pip, setuptools and wheel, and the
  # fresh venv that the wheel's check installs it into.
  packages+=(python3-pip python3-setuptools python3-wheel python3-venv)
  # The Python package's type check (mypy --strict) and the Python benchmark's peer, protobuf's
  # Python with its C++ backend.
  packages+=(mypy python3-protobuf)
  # The ABI check against abi/: abidw and abidiff (libabigail).
  packages+=(abigail-tools)
  # The Debian packages: CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev) and file; lintian
  # checks what it makes.
  packages+=(dpkg-dev file lintian)
  # The vexlo-browsed package's unit: systemd-analyze verify and security (systemd, never run
  # as PID 1 here), which also look up the unit's manual page (man-db) and program (procps
  # holds the /bin/kill of its reload).
  packages+=(systemd man-db procps)
  # The API reference over the public headers (the docs target).
  packages+=(doxygen)
  # The C interface called from C# through P/Invoke: Mono's compiler and runtime.
  packages+=(mono-mcs)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [[ " ${missing[*]}" == *:i386* ]]; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  apt-get install -y -q "${options[@]}" "${missing[@]}"
fi
