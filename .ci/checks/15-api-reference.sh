#!/usr/bin/env bash
# The API reference: `cmake --workflow --preset docs` builds it from the public headers with no
# warning, and clang finds no fault in them as documentation comments. Then, in a copy of those headers, each fault that would let the reference fall behind
# must fail the same run of Doxygen (cmake/RunDoxygen.cmake) and name what it refused: a public
# function, a C function or a message member without documentation, a reference to no name, a
# header without its file comment.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

cmake --workflow --preset docs
out=build/dev/api-reference
[[ -f $out/html/index.html ]] || { echo "the docs target wrote no $out/html/index.html" >&2; exit 1; }
# Clang reads the same comments as documentation too: a user's -Wdocumentation finds nothing.
printf '#include "%s"\n' VexloCommon.h VexloWire.h vexlo_c.h |
  clang++ -std=c++17 -fsyntax-only -Wdocumentation -Wdocumentation-unknown-command -Werror \
    -Imodule -Iwire -Ic -I. -Ibuild/dev/generated -x c++ -

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The headers the reference reads, from its Doxyfile, copied to the same places below $work.
mapfile -t headers < <(sed -n 's/^INPUT *= *//p' "$out/Doxyfile" | tr ' ' '\n' | grep .)
root=$PWD
copy() {
  rm -rf "$work/tree"
  local header
  for header in "${headers[@]}"; do
    mkdir -p "$work/tree$(dirname "$header")"
    cp "$header" "$work/tree$header"
  done
  mkdir -p "$work/tree$root/$out"
  sed "s|$root/|$work/tree$root/|g" "$out/Doxyfile" >"$work/tree$root/$out/Doxyfile"
}

# refused <file> <sed script> <expected text>: the change to the copy of <file> fails the run
# with <expected text> in its output.
refused() {
  local file=$1 script=$2 expected=$3 list
  copy
  sed -i "$script" "$work/tree$root/$file"
  list=$(printf '%s;' "${headers[@]/#/$work/tree}")
  if cmake -DDOXYGEN=doxygen "-DDIR=$work/tree$root/$out" "-DHEADERS=${list%;}" \
    -P cmake/RunDoxygen.cmake >"$work/log" 2>&1; then
    echo "the API reference took $file with: $script" >&2
    exit 1
  fi
  grep -qF "$expected" "$work/log" || {
    cat "$work/log" >&2
    echo "the failure over $file does not name $expected" >&2
    exit 1
  }
  [[ ! -e $work/tree$root/$out/html ]] || { echo "a failed run left html/ behind" >&2; exit 1; }
  echo "refused as it should: $expected ($file)"
}

# The unchanged copy passes, so that each refusal below is the change's.
copy
list=$(printf '%s;' "${headers[@]/#/$work/tree}")
cmake -DDOXYGEN=doxygen "-DDIR=$work/tree$root/$out" "-DHEADERS=${list%;}" -P cmake/RunDoxygen.cmake

refused service_model/Wire.h \
  '/^}  \/\/ namespace DataTypes/i SERVICEMODEL_API std::string EncodeUndocumented(const ServiceType& tree);' \
  "EncodeUndocumented"
refused c/vexlo_c.h \
  '/^VEXLO_C_API int VEXLO_CALL vexlo_last_error_code(void);$/a VEXLO_C_API int VEXLO_CALL vexlo_undocumented(void);' \
  "vexlo_undocumented"
refused messages/CloseIn.h '/^  unsigned int m_BrowseId = 0;$/a \  unsigned int m_Undocumented = 0;' "m_Undocumented"
refused messages/CloseIn.h '0,/^\/\/\/ \\file$/s//\/\/\/ \\file\n\/\/\/ As \\ref NoSuchName does./' "NoSuchName"
refused service_model/ToText.h '/^\/\/\/ \\file$/d' "ToText.h: no file"
echo "-- API reference ok"
