#!/usr/bin/env bash
# The ABI of the shared libraries (libServiceModel, libVexloCommon, libVexloWire and the C
# interface's libvexlo_c) against its baseline in abi/: builds them alone with full debug
# information (the abi preset, build/abi), makes sure that the debug information holds their
# types, and compares each baseline with its fresh library by abidiff over the installed
# headers. Any change that abidiff reports fails, incompatible or not; functions and variables
# that a minor version adds pass.
#   45-abi.sh           the check
#   45-abi.sh --update  writes the fresh ABI over the baseline, for a new major version only
#                       (abi/README.md)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

update=false
case ${1:-} in
  '') ;;
  --update) update=true ;;
  *)
    echo "usage: $0 [--update]" >&2
    exit 2
    ;;
esac

tree=build/abi
cmake --preset abi >/dev/null
cmake --build --preset abi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the installed headers are the libraries' interface: abidw and abidiff take a type that
# none of them defines for an internal one and leave its changes out.
for component in Development CInterfaceDevelopment; do
  cmake --install "$tree" --prefix "$work/prefix" --component $component >/dev/null
done
headers=$work/prefix/include/VexloCommon

# The ABI as abidw writes it, the same for the baseline and the check: only what the
# libraries export and the types it reaches, with no paths of this machine, so that a clone
# elsewhere writes the same file.
dump() {
  abidw --headers-dir "$headers" --exported-interfaces-only --no-corpus-path \
    --no-comp-dir-path --type-id-style hash --out-file "$2" "$1"
}

# Each library with a class (or C struct) of its interface that its ABI must define. The C
# interface's baseline holds its functions' symbol versions (VEXLO_C_1.0, VEXLO_C_1.1) too.
status=0
for entry in VexloCommon:PortInfo ServiceModel:ServiceType VexloWire:WireLimits vexlo_c:vexlo_limits; do
  library=${entry%%:*}
  class=${entry#*:}
  binary=$tree/lib/lib$library.so.1
  baseline=abi/lib$library.abi
  fresh=$work/lib$library.abi
  echo "-- lib$library"

  # Without debug information abidw and abidiff see symbols but no types, and abidiff then
  # passes any change of a class's layout or virtual functions, --fail-no-debug-info or not.
  # A build with line tables alone (-g1) has a .debug_info section but no types: hence the
  # class as well.
  sections=$(readelf --section-headers --wide "$binary")
  if [[ $sections != *' .debug_info '* ]]; then
    echo "$binary has no debug information" >&2
    exit 1
  fi
  dump "$binary" "$fresh"
  if ! grep -q "<class-decl name='$class' size-in-bits=" "$fresh"; then
    echo "abidw found no definition of $class in $binary: no types to compare" >&2
    exit 1
  fi

  if $update; then
    cp "$fresh" "$baseline"
    echo "wrote $baseline"
    continue
  fi
  if [[ ! -f $baseline ]]; then
    echo "$baseline is missing: write it with $0 --update (abi/README.md)" >&2
    exit 1
  fi
  # The baseline against the library itself, seen as abidw saw it. abidiff's status is a bit
  # set: 1 an error, 2 a usage error, 4 a change, 8 an incompatible change. Any of them fails:
  # a member added at the end of a message class exits 4 alone.
  rc=0
  abidiff --no-added-syms --exported-interfaces-only --hd2 "$headers" \
    --suppressions abi/suppressions.abignore "$baseline" "$binary" || rc=$?
  if ((rc != 0)); then
    echo "lib$library differs from $baseline (abidiff exit status $rc)" >&2
    status=1
  fi
done
if ((status != 0)); then
  echo "ABI changed; a deliberate break takes a new major version (abi/README.md)" >&2
  exit 1
fi
if ! $update; then
  echo "-- ABI ok"
fi
