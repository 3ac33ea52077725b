#!/usr/bin/env bash
# The suite of the dev build (made by the README's test command) once under valgrind memcheck:
# any memory error or definite leak fails CI. The allocation-failure and thread tests stay
# out: they replace operator new themselves, or would take long under valgrind; so does the
# address-space test, whose limit leaves valgrind no room of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
if [[ ! -f build/dev/CTestTestfile.cmake ]]; then
  cmake --preset dev
fi
cmake --build --preset dev
cmake -DBUILD_DIR=build/dev -DEXCLUDE_SUITES="AllocationFailureTest;ThreadTest;AddressSpaceTest" \
  -P .ci/valgrind-suite.cmake
