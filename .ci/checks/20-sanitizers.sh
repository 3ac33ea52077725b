#!/usr/bin/env bash
# The whole suite under AddressSanitizer (with leak checking) and UndefinedBehaviorSanitizer,
# warnings as errors: any leak, overrun, double delete or undefined behaviour fails CI.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --workflow --preset asan
