#!/usr/bin/env bash
# The 32-bit Windows DLLs: cross-built with MinGW-w64 (POSIX threads) and the whole suite run
# under Wine, warnings as errors under CI. Installs the cross compiler and Wine when missing;
# the build creates the private Wine prefix (target wine-prefix) before any test runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

bash .ci/install-deps.sh --windows

cmake --preset mingw
timeout 1800 cmake --build --preset mingw
# Each test process takes well under a second under Wine; the bounds only stop a hung run.
timeout 900 ctest --preset mingw --parallel "$(nproc)" --timeout 120
