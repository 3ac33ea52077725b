#!/usr/bin/env bash
# The Windows zips as a user gets them, one per arch: `cmake --workflow --preset package-mingw`
# builds build/package-mingw/VexloCommon-<version>-win32.zip, package-mingw64 the win64 zip in
# build/package-mingw64/. Each must hold exactly the DLLs, their C++ runtime (with the arch's
# libgcc DLL), vexlo-tree.exe, vexlo-browsed.exe (the browse server), the self-contained
# vexlo_c.dll, the import libraries (vexlo_c.lib for MSVC among them), the CMake packages, the
# headers, and in doc/ the README, the guides of docs/, the copyright file and the API reference
# (html/). Unpacked, tests/consumer builds against it with the MinGW-w64
# toolchain of its arch through find_package(VexloCommon) and runs under the Wine of that arch
# with the zip's bin/ as the only folder it finds DLLs in, and so do the zip's vexlo-tree.exe
# and the C test built by clang in MSVC mode against the zip's vexlo_c.lib. Wine runs with the wrapper and prefix of the arch's mingw
# tree (build/mingw or build/mingw64, made by 50-mingw.sh; made here when missing). Last, the
# lines of docs/windows.md for running a program of one's own against the zip under Wine run as
# written.
#   52-mingw-zip.sh [preset...]   those alone (default: package-mingw package-mingw64)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

bash .ci/install-deps.sh --windows

fail() {
  echo "$1" >&2
  exit 1
}

works=()
trap 'rm -rf "${works[@]}"' EXIT

# check_zip <preset>: the zip of one arch, built and checked.
check_zip() {
  local preset=$1 system tree toolchain libgcc group triplet msvc wheel_tag
  case $preset in
    package-mingw)
      system=win32 tree=build/mingw toolchain=mingw-i686 libgcc=libgcc_s_dw2-1.dll group=windows
      triplet=i686-w64-mingw32 msvc=i686-pc-windows-msvc wheel_tag=win32 ;;
    package-mingw64)
      system=win64 tree=build/mingw64 toolchain=mingw-x86_64 libgcc=libgcc_s_seh-1.dll
      group=windows64 triplet=x86_64-w64-mingw32 msvc=x86_64-pc-windows-msvc wheel_tag=win_amd64 ;;
    *) fail "$preset is no Windows package preset" ;;
  esac
  echo "-- ${preset}"

  cmake --workflow --preset "$preset"
  local out=build/$preset
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")

  local work
  work=$(mktemp -d)
  works+=("$work")
  (cd "$work" && cmake -E tar xf "$OLDPWD/$out/VexloCommon-$version-$system.zip")
  local root=$work/VexloCommon-$version-$system
  [[ -d $root ]] || fail "the zip does not unpack into VexloCommon-$version-$system/"

  echo "-- contents"
  listing() { (cd "$root/$1" && find . -maxdepth "${2:-1}" -type f | sed 's|^\./||' | LC_ALL=C sort | xargs); }
  local expected
  expected=$(printf '%s\n' ServiceModel.dll VexloCommon.dll VexloWire.dll "$libgcc" \
    libstdc++-6.dll libwinpthread-1.dll vexlo-browsed.exe vexlo-tree.exe vexlo_c.dll | LC_ALL=C sort | xargs)
  [[ $(listing bin) == "$expected" ]] || fail "bin/ holds $(listing bin); expected $expected"
  expected="libServiceModel.dll.a libVexloCommon.dll.a libVexloWire.dll.a libvexlo_c.dll.a vexlo_c.lib"
  [[ $(listing lib) == "$expected" ]] || fail "lib/ holds $(listing lib); expected $expected"
  local package
  for package in ServiceModel VexloCommon; do
    test -f "$root/lib/cmake/$package/${package}Config.cmake"
  done
  [[ $(ls -A "$root/include") == VexloCommon ]] || fail "include/ holds more than VexloCommon/"
  test -f "$root/include/VexloCommon/VexloCommon.h"
  test -f "$root/include/VexloCommon/VexloWire.h"
  test -f "$root/include/VexloCommon/VexloCommonVersion.h"
  test -f "$root/include/VexloCommon/vexlo_c.h"
  test -f "$root/lib/pkgconfig/vexlo_c.pc"
  test -f "$root/lib/cmake/VexloCommon/vexlo_cTargets.cmake"
  # The C interface's DLL is self-contained: it imports from Windows alone and exports the
  # header's functions.
  cmake -DHEADER=c/vexlo_c.h -DDEF=c/vexlo_c.def -DMAP=c/vexlo_c.map -DLIBRARY="$root/bin/vexlo_c.dll" \
    -DOBJDUMP="$triplet-objdump" -P tests/c/ExportCheck.cmake
  python3 tests/consumer/check_headers.py --installed "$root/include/VexloCommon"
  # The README and every guide of docs/, side by side, and the terms.
  expected=$(printf '%s\n' README.md copyright.txt docs/*.md | sed 's|^docs/||' | LC_ALL=C sort | xargs)
  [[ $(listing doc) == "$expected" ]] || fail "doc/ holds $(listing doc); expected $expected"
  local document copy
  for document in README.md docs/*.md cmake/debian/copyright; do
    copy=$root/doc/$(basename "$document")
    [[ $document == */copyright ]] && copy=$root/doc/copyright.txt
    cmp -s "$copy" "$document" || fail "${copy#"$root/"} is not $document"
  done
  [[ -f $root/doc/html/index.html ]] || fail "the zip lacks doc/html/index.html, the API reference"
  # The DLLs and the tool are of the zip's arch, the runtime DLLs included.
  local file machine
  [[ $system == win64 ]] && machine=x86-64 || machine=80386
  for file in "$root"/bin/*; do
    file "$file" | grep -q "$machine" || fail "${file#"$root/"} is not of $system: $(file -b "$file")"
  done

  echo "-- the Python wheel beside the zip"
  # No Windows Python runs here: the wheel is checked by what it holds, the package and the
  # zip's own self-contained vexlo_c.dll.
  local wheel=$out/vexlo-$version-py3-none-$wheel_tag.whl
  [[ -f $wheel ]] || fail "the $preset workflow wrote no $wheel"
  listing=$(/usr/bin/python3 -m zipfile -l "$wheel" | awk 'NR > 1 {print $1}' | LC_ALL=C sort | xargs)
  expected=$(bash .ci/wheel-listing.sh "$version" vexlo_c.dll)
  [[ $listing == "$expected" ]] || fail "$wheel holds $listing; expected $expected"
  (cd "$work" && /usr/bin/python3 -m zipfile -e "$OLDPWD/$wheel" wheel)
  # The same DLL as the zip's, but for the time stamp that each stripping writes into the PE
  # header and the checksum over it.
  /usr/bin/python3 - "$work/wheel/vexlo/vexlo_c.dll" "$root/bin/vexlo_c.dll" <<'PYTHON' ||
import sys
def unstamped(path):
    data = bytearray(open(path, "rb").read())
    pe = int.from_bytes(data[0x3C:0x40], "little")
    for at in (pe + 8, pe + 24 + 64):  # the COFF header's TimeDateStamp, the CheckSum
        data[at:at + 4] = bytes(4)
    return data
sys.exit(unstamped(sys.argv[1]) != unstamped(sys.argv[2]))
PYTHON
    fail "the wheel's vexlo_c.dll is not the zip's"
  grep -qx "Tag: py3-none-$wheel_tag" "$work/wheel/vexlo-$version.dist-info/WHEEL" ||
    fail "the wheel is not tagged py3-none-$wheel_tag"

  if [[ ! -x $tree/wine-run.sh ]]; then
    cmake --preset "${tree#build/}" >/dev/null
  fi
  cmake --build "$tree" --target wine-prefix
  local wine_run=$PWD/$tree/wine-run.sh

  echo "-- the zip's vexlo-tree.exe"
  local printed
  # The DLLs come from the zip's bin/ alone: neither the compiler's folders nor the build's.
  printed=$(VEXLO_WINE_PATH=$root/bin "$wine_run" "$root/bin/vexlo-tree.exe" --version | tr -d '\r')
  [[ $printed == "vexlo-tree (VexloCommon) $version" ]] || fail "vexlo-tree.exe --version: $printed"
  echo "-- the zip's vexlo-browsed.exe"
  printed=$(VEXLO_WINE_PATH=$root/bin "$wine_run" "$root/bin/vexlo-browsed.exe" --help | tr -d '\r')
  [[ $printed == "usage: vexlo-browsed "* ]] || fail "vexlo-browsed.exe --help: $printed"

  echo "-- find_package with MinGW-w64, run under Wine"
  local consumer=$work/consumer
  cmake -S tests/consumer -B "$consumer" -G Ninja --toolchain "$PWD/cmake/toolchains/$toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVexloCommon_DIR="$root/lib/cmake/VexloCommon" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run" >/dev/null
  cmake --build "$consumer" >/dev/null
  VEXLO_WINE_PATH=$root/bin timeout 300 ctest --test-dir "$consumer" --output-on-failure --timeout 120
  # The check means something only if the programs cannot start without the zip's DLLs.
  if VEXLO_WINE_PATH=$work/nothing "$wine_run" "$consumer/boundary_check.exe" >/dev/null 2>&1; then
    fail "boundary_check.exe ran without the zip's bin/: the check does not see which DLLs it loads"
  fi

  echo "-- the C interface from clang in MSVC mode, against the zip's vexlo_c.lib, run under Wine"
  # The C test as an MSVC-built program, with no C runtime (VEXLO_TEST_FREESTANDING): the zip's
  # header and import library, the KERNEL32 import library and the test's data from the arch's
  # mingw tree; the zip's bin/ is its only DLL folder.
  cmake --build "$tree" --target c_interface_test_msvc >/dev/null
  local data=$tree/tests/c
  clang-cl-14 --target="$msvc" /nologo /GS- /W4 /WX /DVEXLO_TEST_FREESTANDING \
    "/I$root/include/VexloCommon" /Itests/c "/I$data/generated" /c "/Fo$work/msvc.obj" -- \
    tests/c/CInterfaceTest.c
  lld-link /nologo /entry:mainCRTStartup /nodefaultlib /subsystem:console "/out:$work/msvc.exe" \
    "$work/msvc.obj" "$root/lib/vexlo_c.lib" "$data/msvc/kernel32.lib"
  printed=$(VEXLO_WINE_PATH=$root/bin "$wine_run" "$work/msvc.exe" | tr -d '\r')
  [[ $printed == "all checks passed" ]] || fail "the MSVC-mode program against the zip: $printed"

  echo "-- docs/windows.md's lines for a program of one's own, on the unpacked zip"
  # In $work, beside the unpacked folder: the README's C++ example is written there as main.cpp,
  # built against the zip and run under a Wine prefix of its own, made as docs/windows.md says.
  python3 tests/docs/check_samples.py docs/windows.md --files-from README.md --group "$group" \
    --workdir "$work"

  # Wine's own processes end before the unpacked zip is removed.
  WINEPREFIX="$(realpath "$tree")/wineprefix" timeout 60 wineserver -w
  WINEPREFIX="$work/wineprefix" timeout 60 wineserver -w
  echo "-- ${preset} ok"
}

presets=("$@")
((${#presets[@]})) || presets=(package-mingw package-mingw64)
for preset in "${presets[@]}"; do
  check_zip "$preset"
done
echo "-- Windows zips ok"
