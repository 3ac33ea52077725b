#!/usr/bin/env bash
# The exported surface, the virtual tables and the load and unload of both libraries, in the
# builds the README's test command does not make: optimised with g++, and with clang++ (which
# names, inlines and emits symbols its own way and has no -fno-gnu-unique). The whole suite
# runs along: it takes a second once built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

for preset in release clang; do
  echo "-- ${preset}"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}"
  ctest --preset "${preset}"
done
