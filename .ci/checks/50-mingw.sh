#!/usr/bin/env bash
# The 32-bit Windows DLLs: cross-built with MinGW-w64 (POSIX threads) and the whole suite run
# under Wine, warnings as errors under CI. Installs the cross compiler and Wine when missing;
# the build creates the private Wine prefix (target wine-prefix) before any test runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in g++-mingw-w64-i686-posix wine wine32:i386; do
  installed "$p" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # wine32 is an i386 package; plain `wine` alone would bring the 64-bit loader only.
  dpkg --add-architecture i386
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

cmake --preset mingw
timeout 1800 cmake --build --preset mingw
# Each test process takes well under a second under Wine; the bounds only stop a hung run.
timeout 900 ctest --preset mingw --parallel "$(nproc)" --timeout 120
