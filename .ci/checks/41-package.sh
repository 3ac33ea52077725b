#!/usr/bin/env bash
# The installed package, as users meet it: install the release build into a fresh prefix,
# check that the headers land in include/VexloCommon/ with nothing beside it and that they
# stand on their own (no framework or internal header among them or included by them) and that
# no user's file of the same name or include guard can take their place (check_headers.py), then
# build the consumer programs of tests/consumer (the browse example and a check of what crosses
# the library boundary) against the prefix with find_package and with pkg-config, with g++ and
# with clang++, and run them; and the C interface: its header alone as C89, C99 and C11, and the
# C example built both ways with gcc and clang.
# VEXLO_PACKAGE_TREE names another build tree, already configured, to install instead of
# build/release; VEXLO_PACKAGE_PREFIX names a prefix where the package is already installed,
# to check as it is (.ci/checks/42-debian-packages.sh: the usr/ of the unpacked packages).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -n ${VEXLO_PACKAGE_PREFIX:-} ]]; then
  prefix=$(realpath "$VEXLO_PACKAGE_PREFIX")
else
  tree=${VEXLO_PACKAGE_TREE:-build/release}
  if [[ -z ${VEXLO_PACKAGE_TREE:-} ]]; then
    cmake --preset release >/dev/null
  fi
  cmake --build "$tree"
  prefix=$work/prefix
  cmake --install "$tree" --prefix "$prefix" >/dev/null
fi
include=$prefix/include/VexloCommon
libdir=$(dirname "$(find "$prefix" -name pkgconfig -type d)")

# Runs a consumer program without help from the environment, after making sure that both
# libraries it loads are the installed ones; shows its output only when it fails.
run() {
  local library path
  for library in libVexloCommon.so.1 libServiceModel.so.1; do
    path=$(env -u LD_LIBRARY_PATH ldd "$1" | awk -v l="$library" '$1 == l { print $3 }')
    if [[ -z $path || $(realpath "$(dirname "$path")") != $(realpath "$libdir") ]]; then
      echo "$1 loads $library from '${path}', not from $libdir" >&2
      return 1
    fi
  done
  local output
  if ! output=$(env -u LD_LIBRARY_PATH "$1" 2>&1); then
    echo "$output"
    echo "failed: $1" >&2
    return 1
  fi
}

echo "-- installed headers"
# One folder of the package's own, so that a system install collides with no other package.
beside=$(ls -A "$prefix/include")
if [[ $beside != VexloCommon ]]; then
  echo "include/ holds ${beside//$'\n'/ }; expected VexloCommon/ alone" >&2
  exit 1
fi
test -f "$include/VexloCommon.h"
if find "$include" -path '*/framework*' -o -path '*/internal*' | grep .; then
  echo "framework or internal headers were installed" >&2
  exit 1
fi
if grep -rnE '#include +"(framework|service_model/internal)/' "$include"; then
  echo "an installed header includes a header that is not installed" >&2
  exit 1
fi
# Each includes the others beside itself, never through the include path, and has an include
# guard of the project's own.
python3 tests/consumer/check_headers.py --installed "$include"
# A user's project, as tests/consumer has it: files named as ours first on the include path
# (each an #error), and the include guards that generic names would have, already defined.
user=(-I"$PWD/tests/consumer/user" -DMODULE_EXPORT_H_ -DMESSAGES_PORT_INFO_H_ -DSERVICE_MODEL_WIRE_H_)
# Each header compiles alone against the prefix, from a folder outside the source tree, in
# such a project: all it includes is installed, and it includes nothing of the user's. (Named
# by its full path here, since the user's files would stand in for some by their short ones.)
(cd "$include" && find . -name '*.h' | sort) | while read -r header; do
  (cd "$work" && g++ -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror "${user[@]}" \
    -I"$include" -x c++ - <<<"#include \"$include/${header#./}\"") ||
    { echo "does not stand alone: $header" >&2; exit 1; }
done

# The C interface: a prefix installed here must hold it; the release packages do not carry it
# yet, so a prefix of theirs may lack it.
c_interface=false
require_c=OFF
if [[ -z ${VEXLO_PACKAGE_PREFIX:-} ]]; then
  require_c=ON
fi
if [[ -f $include/vexlo_c.h ]]; then
  c_interface=true
  # The header stands alone in C too, at every level of the language.
  for std in c89 c99 c11; do
    (cd "$work" && gcc -std=$std -pedantic -Werror -Wall -Wextra -fsyntax-only -I"$include" \
      -x c - <<<"#include <vexlo_c.h>") || { echo "vexlo_c.h does not stand alone as $std" >&2; exit 1; }
  done
elif [[ $require_c == ON ]]; then
  echo "vexlo_c.h was not installed" >&2
  exit 1
fi

for cxx in g++ clang++; do
  cc=${cxx%++}
  [[ $cc == g ]] && cc=gcc
  echo "-- find_package with $cxx and $cc"
  build=$work/cmake-$cxx
  # g++ finds the package through the prefix, clang++ through the package folder alone, which
  # must then find ServiceModel beside it.
  if [[ $cxx == g++ ]]; then
    where=(-DCMAKE_PREFIX_PATH="$prefix")
  else
    where=(-DVexloCommon_DIR="$libdir/cmake/VexloCommon")
  fi
  cmake -S tests/consumer -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
    -DVEXLO_REQUIRE_C_INTERFACE=$require_c "${where[@]}" >/dev/null
  cmake --build "$build" >/dev/null
  programs=(browse_example boundary_check wire_check)
  if $c_interface; then
    programs+=(browse_example_c)
  fi
  for program in "${programs[@]}"; do
    run "$build/$program"
  done

  echo "-- pkg-config with $cxx"
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  for source in examples/browse_example.cpp tests/consumer/BoundaryCheck.cpp; do
    # The consumer chooses its own language level; the headers need C++17.
    # shellcheck disable=SC2046
    "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror "${user[@]}" "$source" \
      -DVEXLO_PACKAGE_VERSION="\"$(pkg-config --modversion VexloCommon)\"" \
      $(pkg-config --cflags --libs VexloCommon) \
      -Wl,-rpath,"$(pkg-config --variable=libdir VexloCommon)" -o "$work/program"
    run "$work/program"
  done
  # shellcheck disable=SC2046
  "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/consumer/WireCheck.cpp \
    $(pkg-config --cflags --libs VexloWire) \
    -Wl,-rpath,"$(pkg-config --variable=libdir VexloWire)" -o "$work/program"
  run "$work/program"
  if $c_interface; then
    echo "-- pkg-config with $cc"
    # shellcheck disable=SC2046
    "$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror examples/browse_example.c \
      $(pkg-config --cflags --libs vexlo_c) -Wl,-rpath,"$(pkg-config --variable=libdir vexlo_c)" \
      -o "$work/program"
    run "$work/program"
  fi
done
echo "-- package ok"
