#!/usr/bin/env bash
# The Debian packages as a user gets them: `cmake --workflow --preset package` builds them into
# build/package/; lintian must find no error in any of them (its warnings are listed in
# docs/packages.md); their names, versions and dependencies must be those it gives, and apt must
# be able to install the six together. Then all six are unpacked into a scratch root: the
# -dev package must hold the README, the guides and the API reference (html/), the manual page's
# SEE ALSO must name
# files the packages hold, and
# .ci/checks/41-package.sh checks its usr/ as an installed prefix: headers that stand alone,
# consumers built with find_package and with pkg-config, with g++ and clang++, and run against
# the unpacked libraries; the unpacked vexlo-tree runs too.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

cmake --workflow --preset package
out=build/package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
major=${version%%.*}
arch=$(dpkg --print-architecture)
runtime=libvexlocommon$major
debs=()
for package in "$runtime" libvexlocommon-dev vexlo-tree libvexlo-c1 libvexlo-c-dev vexlo-browsed; do
  debs+=("$out/${package}_${version}_${arch}.deb")
done

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "${debs[@]}"

echo "-- names and dependencies"
fail() {
  echo "$1" >&2
  exit 1
}
field() { dpkg-deb --field "$1" "$2"; }
for deb in "${debs[@]}"; do
  [[ $(field "$deb" Version) == "$version" ]] || fail "$deb: not version $version"
done
# The -dev package, the tool and the C interface need the libraries of exactly their own
# release.
for deb in "${debs[@]:1:3}"; do
  [[ ", $(field "$deb" Depends), " == *", $runtime (= $version), "* ]] ||
    fail "$deb does not depend on $runtime (= $version): $(field "$deb" Depends)"
done
# The server too; 44-debian-service.sh checks its package further.
[[ ", $(field "${debs[5]}" Depends), " == *", $runtime (= $version), "* ]] ||
  fail "vexlo-browsed does not depend on $runtime (= $version): $(field "${debs[5]}" Depends)"
# The C interface's header package needs its library and the C++ header package (whose CMake
# package defines its target) of its own release.
for needed in libvexlo-c1 libvexlocommon-dev; do
  [[ ", $(field "${debs[4]}" Depends), " == *", $needed (= $version), "* ]] ||
    fail "libvexlo-c-dev does not depend on $needed (= $version): $(field "${debs[4]}" Depends)"
done
# A program built against the libraries will depend on at least this release of them; one
# built against libvexlo_c, on the package named after its SONAME.
shlibs=$(dpkg-deb --ctrl-tarfile "${debs[0]}" | tar -xO ./shlibs)
for library in libVexloCommon libServiceModel; do
  grep -qx "$library $major $runtime (>= $version)" <<<"$shlibs" ||
    fail "the shlibs file of $runtime lacks $library: $shlibs"
done
shlibs=$(dpkg-deb --ctrl-tarfile "${debs[3]}" | tar -xO ./shlibs)
grep -qx "libvexlo_c 1 libvexlo-c1 (>= $version)" <<<"$shlibs" ||
  fail "the shlibs file of libvexlo-c1 lacks libvexlo_c: $shlibs"
[[ $(dpkg-deb --contents "${debs[3]}" | grep -c 'libvexlo_c\.so') == 2 ]] ||
  fail "libvexlo-c1 holds other than libvexlo_c.so.1 and its real file"
apt-get install --simulate --quiet=2 "${debs[@]/#/./}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for deb in "${debs[@]}"; do
  dpkg-deb --extract "$deb" "$work/root"
done

echo "-- documents"
# The -dev package carries the README and the guides as they stand in the tree, and the
# manual page's SEE ALSO names files that the packages hold.
docs=$work/root/usr/share/doc/libvexlocommon-dev
for document in README.md docs/*.md; do
  packed=$docs/$(basename "$document").gz
  [[ -f $packed ]] || fail "libvexlocommon-dev lacks ${packed#"$work/root"}"
  gzip -dc "$packed" | cmp -s - "$document" || fail "${packed#"$work/root"} is not $document"
done
# And the API reference, as the docs target writes it.
[[ -f $docs/html/index.html ]] ||
  fail "libvexlocommon-dev lacks ${docs#"$work/root"}/html/index.html"
diff -r "$docs/html" "$out/api-reference/html" >/dev/null ||
  fail "${docs#"$work/root"}/html is not the API reference of $out"
manual=$work/root/usr/share/man/man1/vexlo-tree.1.gz
see_also=$(gzip -dc "$manual" | sed -n '/^\.SH SEE ALSO/,/^\.SH/s/^\.IR \(\/[^ ]*\).*/\1/p')
[[ -n $see_also ]] || fail "the manual page names no file under SEE ALSO"
for file in $see_also; do
  [[ -f $work/root$file ]] || fail "the manual page's SEE ALSO names $file, which no package holds"
done

echo "-- the unpacked vexlo-tree"
tool=$work/root/usr/bin/vexlo-tree
expected="vexlo-tree (VexloCommon) $version"
[[ $(env -u LD_LIBRARY_PATH "$tool" --version) == "$expected" ]] || fail "$tool --version"
# It finds the unpacked libraries through its RUNPATH, not the system's (there are none).
env -u LD_LIBRARY_PATH ldd "$tool" | grep -q "libVexloCommon.so.$major => $work/root/" ||
  fail "$tool does not load the unpacked libVexloCommon"

VEXLO_PACKAGE_PREFIX=$work/root/usr bash .ci/checks/41-package.sh
echo "-- Debian packages ok"
