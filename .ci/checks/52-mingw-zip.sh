#!/usr/bin/env bash
# The Windows zip as a user gets it: `cmake --workflow --preset package-mingw` builds it into
# build/package-mingw/; it must hold exactly the DLLs, their C++ runtime, vexlo-tree.exe, the
# import libraries, the CMake packages, the headers, and in doc/ the README, the wire document
# and the copyright file. Unpacked, tests/consumer builds
# against it with the MinGW-w64 toolchain through find_package(VexloCommon) and runs under
# Wine with the zip's bin/ as the only folder it finds DLLs in, and so does the zip's
# vexlo-tree.exe. Wine runs with the mingw tree's wrapper and prefix (build/mingw, made by
# 50-mingw.sh; made here when missing). Last, the README's lines for running a program of
# one's own against the zip under Wine run as written.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

bash .ci/install-deps.sh --windows

cmake --workflow --preset package-mingw
out=build/package-mingw
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")

fail() {
  echo "$1" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$OLDPWD/$out/VexloCommon-$version-win32.zip")
root=$work/VexloCommon-$version-win32
[[ -d $root ]] || fail "the zip does not unpack into VexloCommon-$version-win32/"

echo "-- contents"
listing() { (cd "$root/$1" && find . -maxdepth "${2:-1}" -type f | sed 's|^\./||' | LC_ALL=C sort | xargs); }
expected="ServiceModel.dll VexloCommon.dll VexloWire.dll libgcc_s_dw2-1.dll libstdc++-6.dll"
expected+=" libwinpthread-1.dll"
expected+=" vexlo-tree.exe"
[[ $(listing bin) == "$expected" ]] || fail "bin/ holds $(listing bin); expected $expected"
expected="libServiceModel.dll.a libVexloCommon.dll.a libVexloWire.dll.a"
[[ $(listing lib) == "$expected" ]] || fail "lib/ holds $(listing lib); expected $expected"
for package in ServiceModel VexloCommon; do
  test -f "$root/lib/cmake/$package/${package}Config.cmake"
done
[[ $(ls -A "$root/include") == VexloCommon ]] || fail "include/ holds more than VexloCommon/"
test -f "$root/include/VexloCommon/VexloCommon.h"
test -f "$root/include/VexloCommon/VexloWire.h"
test -f "$root/include/VexloCommon/VexloCommonVersion.h"
python3 tests/consumer/check_headers.py --installed "$root/include/VexloCommon"
expected="README.md copyright.txt wire-format.md"
[[ $(listing doc) == "$expected" ]] || fail "doc/ holds $(listing doc); expected $expected"
for document in README.md docs/wire-format.md cmake/debian/copyright; do
  copy=$root/doc/$(basename "$document")
  [[ $document == */copyright ]] && copy=$root/doc/copyright.txt
  cmp -s "$copy" "$document" || fail "${copy#"$root/"} is not $document"
done

if [[ ! -x build/mingw/wine-run.sh ]]; then
  cmake --preset mingw >/dev/null
fi
cmake --build build/mingw --target wine-prefix
wine_run=$PWD/build/mingw/wine-run.sh
# The DLLs come from the zip's bin/ alone: neither the compiler's folders nor the build's.
export VEXLO_WINE_PATH=$root/bin

echo "-- the zip's vexlo-tree.exe"
printed=$("$wine_run" "$root/bin/vexlo-tree.exe" --version | tr -d '\r')
[[ $printed == "vexlo-tree (VexloCommon) $version" ]] || fail "vexlo-tree.exe --version: $printed"

echo "-- find_package with MinGW-w64, run under Wine"
consumer=$work/consumer
cmake -S tests/consumer -B "$consumer" -G Ninja --toolchain "$PWD/cmake/toolchains/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVexloCommon_DIR="$root/lib/cmake/VexloCommon" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run" >/dev/null
cmake --build "$consumer" >/dev/null
timeout 300 ctest --test-dir "$consumer" --output-on-failure --timeout 120
# The check means something only if the programs cannot start without the zip's DLLs.
if VEXLO_WINE_PATH=$work/nothing "$wine_run" "$consumer/boundary_check.exe" >/dev/null 2>&1; then
  fail "boundary_check.exe ran without the zip's bin/: the check does not see which DLLs it loads"
fi

echo "-- the README's lines for a program of one's own, on the unpacked zip"
# In $work, beside the unpacked folder: the README's Usage program is written there as main.cpp,
# built against the zip and run under a Wine prefix of its own, made as the README says.
python3 tests/docs/check_samples.py README.md --group windows --workdir "$work"

# Wine's own processes end before the unpacked zip is removed.
WINEPREFIX="$(realpath build/mingw)/wineprefix" timeout 60 wineserver -w
WINEPREFIX="$work/wineprefix" timeout 60 wineserver -w
echo "-- Windows zip ok"
