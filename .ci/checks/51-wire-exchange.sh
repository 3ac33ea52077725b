#!/usr/bin/env bash
# The wire is the same on all platforms: the Windows vexlo-browsed of each arch (from the MinGW
# trees that 50-mingw.sh built, build/mingw and build/mingw64, run under Wine with the tree's
# private prefix) answers the Linux browse_client (from the dev tree of the README's test
# command), with the serial ports the test writes into Wine's registry, and tells an open browse
# when another process adds or deletes one; then the Windows server
# shrugs off bad clients as the Linux one does: a log nobody reads or whose reader went away,
# clients that hold every slot, both deadlines, and a thousand exchanges on one connection.
# Other trees: VEXLO_MINGW_TREE (one Windows tree), VEXLO_LINUX_TREE.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

linux=${VEXLO_LINUX_TREE:-build/dev}
cmake --build "${linux}" --target browse_client

for mingw in ${VEXLO_MINGW_TREE:-build/mingw build/mingw64}; do
  echo "-- ${mingw}"
  wrapper="${mingw}/wine-run.sh"
  cmake --build "${mingw}" --target vexlo-browsed wine-prefix
  for case in registry registry-updates exchange robustness log slots deadlines identifiers; do
    timeout 300 python3 tests/browse/browse_test.py "${case}" --wrapper "${wrapper}" \
      --server "${mingw}/bin/vexlo-browsed.exe" --client "${linux}/bin/browse_client"
  done
  # No TLS on Windows: an address other than loopback is refused, with a line that says so.
  refused=$(timeout 120 "${wrapper}" "${mingw}/bin/vexlo-browsed.exe" --listen 0.0.0.0:0 2>&1 || true)
  if [[ $refused != *"cannot listen on 0.0.0.0:0: on Windows the server serves loopback"* ]]; then
    echo "${mingw}: vexlo-browsed.exe --listen 0.0.0.0:0 was not refused so: ${refused}"
    exit 1
  fi
  # The wineserver the wrapper started lingers a few seconds after the last program: wait for
  # it, so that nothing of this check outlives it.
  WINEPREFIX="$(realpath "${mingw}")/wineprefix" timeout 60 wineserver -w
done
echo "wire exchange ok"
