#!/usr/bin/env bash
# The Python wheel as a user gets it: the one the package workflow wrote beside the Debian
# packages (built here when missing) must hold the package and the three libraries, each
# library finding the others through RUNPATH $ORIGIN; installed into a fresh venv, on a machine
# where the system has no libvexlo_c (the Debian packages are not installed), the package's
# test suite runs against it, from outside the source tree, with the C library that the wheel
# carries (vexlo.Client's tests against a vexlo-browsed of a build tree); and `python -m vexlo
# show` runs from the venv.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

fail() {
  echo "$1" >&2
  exit 1
}

out=build/package
version=$(sed -n 's/^__version__ = "\(.*\)"$/\1/p' python/vexlo/__init__.py)
wheel=$out/vexlo-$version-py3-none-linux_$(uname -m).whl
[[ -f $wheel ]] || cmake --workflow --preset package
[[ -f $wheel ]] || fail "the package workflow wrote no $wheel"

echo "-- contents"
listing=$(/usr/bin/python3 -m zipfile -l "$wheel" | awk 'NR > 1 {print $1}' | LC_ALL=C sort | xargs)
expected=$(bash .ci/wheel-listing.sh "$version" libServiceModel.so.1 libVexloCommon.so.1 \
  libVexloWire.so.1 libvexlo_c.so.1)
[[ $listing == "$expected" ]] || fail "$wheel holds $listing; expected $expected"

# Nothing of the system's may stand in for the wheel's libraries.
if /sbin/ldconfig -p | grep -q 'libvexlo_c\.so\|libVexlo\|libServiceModel\.so'; then
  fail "the system has VexloCommon's libraries: this check needs a machine without them"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "-- a fresh venv"
start=$SECONDS
/usr/bin/python3 -m venv "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-index --no-deps --disable-pip-version-check "$wheel"
site=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
for library in libvexlo_c.so.1 libVexloCommon.so.1 libVexloWire.so.1; do
  readelf -d "$site/vexlo/$library" | grep -q 'RUNPATH.*\[\$ORIGIN\]' ||
    fail "$library in the wheel has no RUNPATH \$ORIGIN"
done
echo "   made and installed in $((SECONDS - start)) s"

echo "-- the test suite against the installed package"
# vexlo.Client's tests browse a vexlo-browsed of a build tree: the dev one, else the package's.
browsed=
for tree in build/dev build/package; do
  [[ -x $tree/bin/vexlo-browsed ]] && browsed=$PWD/$tree/bin/vexlo-browsed && break
done
[[ -n $browsed ]] || fail "no vexlo-browsed in build/dev or build/package for vexlo.Client's tests"
(cd "$work" && env -u VEXLO_C_LIBRARY -u PYTHONPATH -u LD_LIBRARY_PATH VEXLO_BROWSED="$browsed" \
  "$work/venv/bin/python" "$OLDPWD/tests/python/run_tests.py" --source-dir "$OLDPWD" --installed)

echo "-- python -m vexlo show"
printed=$(cd "$work" && env -u VEXLO_C_LIBRARY -u PYTHONPATH -u LD_LIBRARY_PATH \
  "$work/venv/bin/python" -m vexlo show "$OLDPWD/tests/wire/golden/StopBrowseIn-filled.bin")
[[ $printed == $'StopBrowseIn\n  service_id = 4294967295\n  session_id = 32\n  browse_id = 33' ]] ||
  fail "python -m vexlo show printed: $printed"
echo "-- Python wheel ok ($((SECONDS - start)) s)"
