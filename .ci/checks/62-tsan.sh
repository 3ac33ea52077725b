#!/usr/bin/env bash
# The thread test under ThreadSanitizer (tsan preset): eight threads, each with messages of
# its own; any data race fails CI. The preset builds only that test, to keep the step short.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan --timeout 600
