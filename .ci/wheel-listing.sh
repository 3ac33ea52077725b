#!/usr/bin/env bash
# What a wheel of the Python package must hold, one line sorted as `LC_ALL=C sort` sorts:
# its dist-info files, every file of the package's sources (python/vexlo/), and the C
# libraries named, beside them in vexlo/.
#   wheel-listing.sh <version> <library file name...>
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
version=$1
shift
{
  for file in METADATA RECORD WHEEL top_level.txt; do echo "vexlo-$version.dist-info/$file"; done
  (cd python && find vexlo -name __pycache__ -prune -o -type f -print)
  for library in "$@"; do echo "vexlo/$library"; done
} | LC_ALL=C sort | xargs
