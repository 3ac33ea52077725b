#!/usr/bin/env bash
# The Python package's types as a user's type checker sees them: Debian's mypy in strict mode
# over the package's sources, which need no build. Takes a few seconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../../python"
mypy --strict --python-version 3.9 --cache-dir ../build/mypy-cache -p vexlo
