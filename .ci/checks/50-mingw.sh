#!/usr/bin/env bash
# The Windows DLLs of both arches, 32-bit (preset mingw) and x86-64 (preset mingw64):
# cross-built with MinGW-w64 (POSIX threads) and the whole suite run under the Wine of the arch,
# warnings as errors under CI. Installs the cross compilers and Wine when missing; each build
# creates its private Wine prefix (target wine-prefix) before any test runs.
#   50-mingw.sh [preset...]   the presets named alone (default: mingw mingw64)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

bash .ci/install-deps.sh --windows

presets=("$@")
((${#presets[@]})) || presets=(mingw mingw64)
for preset in "${presets[@]}"; do
  echo "-- ${preset}"
  cmake --preset "${preset}"
  timeout 1800 cmake --build --preset "${preset}"
  # Each test process takes well under a second under Wine; the bounds only stop a hung run.
  if ! timeout 900 ctest --preset "${preset}" --parallel "$(nproc)" --timeout 120; then
    # Now and then a Wine process ends in a segmentation fault after its test has passed and
    # printed so (seen once in some 1,700 processes, under full load, not again in 20 runs of
    # that program nor 1,300 more processes): such a test passes when run again, and one that
    # fails again fails the check.
    echo "-- ${preset}: the failed tests once more"
    timeout 300 ctest --preset "${preset}" --rerun-failed --output-on-failure --timeout 120
  fi
done
