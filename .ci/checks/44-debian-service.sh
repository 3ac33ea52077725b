#!/usr/bin/env bash
# The vexlo-browsed package as an administrator gets it, after 42-debian-packages.sh has built
# the packages (the workflow only repeats what is out of date):
# - lintian finds no error and no warning in it;
# - its unit passes `systemd-analyze verify` without a word, with the unit's program pointed
#   into the unpacked package, and `systemd-analyze security` rates it 2.0 or less;
# - installed into a scratch root by dpkg, its maintainer scripts ask for the system user and
#   enable the unit (through stand-ins that only note the call: nothing here changes this
#   machine's users or units, and systemd is not running as PID 1 here), and its
#   configuration is a conffile;
# - the installed program, run with the installed configuration against a sysfs tree made
#   here, listens on loopback only and serves a browse to the build's browse_client; with
#   the certificates that README.Debian's commands make and the configuration's TLS lines
#   uncommented, it serves a TLS client of that CA and refuses one without a certificate;
# - a reinstall keeps a changed configuration, a removal leaves it and a purge takes it;
# - apt installs it into a throwaway overlay of this machine with its real maintainer scripts:
#   the user is made, the unit enabled, the server runs as that user, a reinstall keeps the
#   changed configuration and a purge takes it.
# Every process started here is ended here; every wait is bounded.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

cmake --workflow --preset package >/dev/null
out=build/package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$out/vexlo-browsed_${version}_${arch}.deb
runtime=$out/libvexlocommon${version%%.*}_${version}_${arch}.deb
unit=vexlo-browsed.service
conffile=/etc/vexlo/browsed.conf
fail() {
  echo "$1" >&2
  exit 1
}

work=$(mktemp -d)
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- lintian"
lintian --fail-on error,warning --tag-display-limit 0 "$deb"

echo "-- the unit"
dpkg-deb --extract "$deb" "$work/unpacked"
dpkg-deb --extract "$runtime" "$work/unpacked"
mkdir "$work/units"
sed "s|^ExecStart=/usr/bin/|ExecStart=$work/unpacked/usr/bin/|" \
  "$work/unpacked/lib/systemd/system/$unit" >"$work/units/$unit"
grep -q "^ExecStart=$work/unpacked/usr/bin/vexlo-browsed --config $conffile\$" "$work/units/$unit" ||
  fail "$unit: ExecStart does not start /usr/bin/vexlo-browsed with --config $conffile"
# verify also looks up the manual page that Documentation= names: the unpacked one.
verified=$(MANPATH=$work/unpacked/usr/share/man systemd-analyze verify "$work/units/$unit" 2>&1) ||
  fail "systemd-analyze verify $unit failed: $verified"
[[ -z $verified ]] || fail "systemd-analyze verify $unit: $verified"
rating=$(systemd-analyze security --offline=true "$work/units/$unit" |
  sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p')
[[ -n $rating ]] || fail "systemd-analyze security rated no unit"
echo "exposure $rating"
awk -v rating="$rating" 'BEGIN { exit !(rating <= 2.0) }' ||
  fail "systemd-analyze security rates $unit $rating, above 2.0"

echo "-- installed into a scratch root"
# The maintainer scripts run outside the scratch root (it holds no shell); each command they
# would run on a real system is a stand-in that notes its arguments.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" \
  "$work/stand-ins"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
calls=$work/calls
for command in adduser deb-systemd-helper deb-systemd-invoke systemctl ldconfig; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$command" "$calls" >"$work/stand-ins/$command"
  chmod +x "$work/stand-ins/$command"
done
# The scratch root has none of the dependencies: dpkg's complaints are shown if it fails.
scratch_dpkg() {
  : >"$calls"
  PATH=$work/stand-ins:$PATH dpkg --root="$root" --force-script-chrootless --force-depends \
    --log=/dev/null "$@" >"$work/dpkg.log" 2>&1 || fail "dpkg $*: $(cat "$work/dpkg.log")"
}
expect_call() {
  grep -qxF "$1" "$calls" || fail "the maintainer scripts did not run \`$1\`: $(cat "$calls")"
}
scratch_dpkg --install "$runtime" "$deb"
expect_call "adduser --system --group --quiet --no-create-home --home /nonexistent --comment vexlo-browsed, the browse server vexlo-browsed"
expect_call "deb-systemd-helper enable $unit"
dpkg --root="$root" --status vexlo-browsed | grep -q "^ $conffile [0-9a-f]\{32\}\$" ||
  fail "$conffile is no conffile of vexlo-browsed"
grep -q '^# tls-cert = ' "$root$conffile" || fail "$conffile has no tls-cert line"
# The key file is the service user's (README.Debian says how): the unit runs as that user.
grep -qx 'User=vexlo-browsed' "$root/lib/systemd/system/$unit" || fail "$unit: not User=vexlo-browsed"

echo "-- the installed server"
# One plain 8250 port, laid out as the kernel lays it out (tests/browse/ lays out the others).
sysfs=$work/sys
dev=$work/dev
mkdir -p "$sysfs/devices/platform/serial8250" "$sysfs/bus/platform/drivers/serial8250" \
  "$sysfs/class/tty/ttyS2" "$sysfs/class/tty/tty0" "$dev"
ln -s ../../../bus/platform "$sysfs/devices/platform/serial8250/subsystem"
ln -s ../../../bus/platform/drivers/serial8250 "$sysfs/devices/platform/serial8250/driver"
ln -s ../../../devices/platform/serial8250 "$sysfs/class/tty/ttyS2/device"
touch "$dev/ttyS2"

program=$root/usr/bin/vexlo-browsed
env -u LD_LIBRARY_PATH ldd "$program" | grep -q "libVexloCommon.so.* => $root/" ||
  fail "$program does not load the libraries of the scratch root"
# The configuration as installed, with a free port in place of 5150 (the command line wins).
settings=(--config "$root$conffile")
if ! "$program" --help | grep -q -- --config; then
  echo "this vexlo-browsed reads no --config: run without $conffile"
  settings=()
fi
log=$work/log
# Starts the installed program with these arguments on the test trees; `port` is then that of
# its first address.
start_server() {
  "$program" "$@" --sysfs-root "$sysfs" --dev-root "$dev" >"$log" &
  server=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
    [[ -n $port ]] && return
    kill -0 "$server" 2>/dev/null || fail "the installed server stopped at its start: $(cat "$log")"
    sleep 0.1
  done
  fail "the installed server's first line: $(head -1 "$log")"
}
# Waits (bounded) for a line of the log that matches the extended regex $1.
await_line() {
  for _ in $(seq 100); do
    grep -q -E "$1" "$log" && return
    sleep 0.1
  done
  fail "the installed server did not log /$1/: $(cat "$log")"
}
stop_server() {
  kill -TERM "$server"
  local status=0
  wait "$server" || status=$?
  server=
  [[ $status == 0 ]] || fail "the installed server ended with $status on SIGTERM: $(cat "$log")"
}

start_server "${settings[@]}" --port 0
reply=$(timeout 30 "$out/bin/browse_client" --host 127.0.0.1 --port "$port") ||
  fail "browse_client against the installed server failed"
grep -q '/dev/ttyS2' <<<"$reply" || fail "the browse did not report ttyS2: $reply"
# It listens on loopback only: the listening lines, which come first, name no other address.
sed -n '/^listening on /p' "$log" | grep -v -E '^listening on (127\.0\.0\.1|\[::1\]):[0-9]+$' &&
  fail "the installed configuration listens beyond loopback"
stop_server

if "$program" --help | grep -q -- --client-ca; then
  echo "-- the installed server with the certificates of README.Debian"
  # README.Debian's commands as they stand, for a server named localhost at 127.0.0.1, with
  # its files installed into the scratch root and owned by whoever runs this check (the
  # service's user exists in the scratch root's scripts only).
  readme=$root/usr/share/doc/vexlo-browsed/README.Debian
  mkdir "$work/tls"
  awk '/^    / { sub(/^    /, ""); line = line $0; if (line ~ /\\$/) { sub(/\\$/, "", line); next }
                  if (line ~ /^(openssl|printf|install) /) print line; line = "" }' "$readme" |
    sed -e 's/host\.example/localhost/g' -e 's/192\.0\.2\.10/127.0.0.1/g' \
      -e "s|/etc/vexlo|$root/etc/vexlo|g" \
      -e "s/-o vexlo-browsed -g vexlo-browsed/-o $(id -un) -g $(id -gn)/" >"$work/tls/setup.sh"
  grep -q '^install .* server\.key ' "$work/tls/setup.sh" || fail "$readme installs no server.key"
  (cd "$work/tls" && bash -e setup.sh >setup.log 2>&1) ||
    fail "README.Debian's commands failed: $(cat "$work/tls/setup.log")"
  # Its TLS lines uncommented, as README.Debian says; the address stays loopback.
  sed -E -e 's/^# (tls-cert|tls-key|client-ca) = /\1 = /' -e "s|/etc/vexlo|$root/etc/vexlo|" \
    "$root$conffile" >"$work/tls/browsed.conf"
  start_server --config "$work/tls/browsed.conf" --listen 127.0.0.1:0
  tls_client() {
    timeout 10 openssl s_client -connect "127.0.0.1:$port" -brief -verify_return_error \
      -CAfile "$work/tls/ca.pem" -verify_hostname localhost "$@" </dev/null >/dev/null 2>&1
  }
  tls_client -cert "$work/tls/client.pem" -key "$work/tls/client.key" ||
    fail "a client of README.Debian's CA could not connect over TLS: $(cat "$log")"
  await_line "^connection 1 accepted from 127\.0\.0\.1:[0-9]+, client .*CN=workstation-1"
  tls_client || true  # refused: under TLS 1.3 the client may learn of it only at its first read
  await_line "^connection 2 closed: refused from 127\.0\.0\.1:[0-9]+: "
  stop_server
fi

echo "-- the configuration across a reinstall, a removal and a purge"
echo "# kept: a change of the administrator's" >>"$root$conffile"
scratch_dpkg --install "$deb"
grep -qx "# kept: a change of the administrator's" "$root$conffile" ||
  fail "a reinstall did not keep the changed $conffile"
scratch_dpkg --remove vexlo-browsed
expect_call "deb-systemd-helper mask $unit"
[[ -f $root$conffile && ! -e $root/usr/bin/vexlo-browsed ]] ||
  fail "a removal did not leave $conffile alone and take the program"
scratch_dpkg --purge vexlo-browsed
expect_call "deb-systemd-helper purge $unit"
[[ ! -e $root$conffile ]] || fail "a purge left $conffile"
echo "-- apt install in a throwaway copy of this machine"
# An overlay of / in a mount namespace of its own, whose changes live in a tmpfs that goes
# with the namespace: apt installs the package there with its real maintainer scripts
# (adduser, deb-systemd-helper; no systemd runs, so none starts it), the installed server runs
# as the service user, and a reinstall and a purge follow. Where this machine permits no
# mount namespace the step is skipped, as it says.
if unshare -m --propagation private true 2>/dev/null; then
  cat >"$work/overlay.sh" <<'SCRIPT'
set -euo pipefail
fail() {
  echo "$1" >&2
  exit 1
}
mount -t tmpfs tmpfs "$layer"
mkdir "$layer/upper" "$layer/work" "$layer/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$layer/root"
r=$layer/root
mount -t proc proc "$r/proc"
mount --rbind /dev "$r/dev"
mount -t tmpfs tmpfs "$r/run"
mount -t tmpfs tmpfs "$r/tmp"
cp "$runtime" "$deb" "$r/tmp/"
in_root() { chroot "$r" env DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get install -y -q "/tmp/${runtime##*/}" "/tmp/${deb##*/}" >"$r/tmp/apt.log" 2>&1 ||
  fail "apt install: $(cat "$r/tmp/apt.log")"
in_root getent passwd vexlo-browsed >/dev/null || fail "the installation made no vexlo-browsed user"
[[ -L $r/etc/systemd/system/multi-user.target.wants/$unit ]] ||
  fail "the installation did not enable $unit"
mkdir -p "$r/tmp/sys/class" "$r/tmp/dev"
options=(--port 0 --sysfs-root /tmp/sys --dev-root /tmp/dev)
if in_root /usr/bin/vexlo-browsed --help | grep -q -- --config; then
  options=(--config "$conffile" "${options[@]}")
fi
# chroot and setpriv exec what they run: $! is the server's own process.
chroot "$r" setpriv --reuid=vexlo-browsed --regid=vexlo-browsed --init-groups \
  /usr/bin/vexlo-browsed "${options[@]}" >"$r/tmp/log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$r/tmp/log")
  [[ -n $port ]] && break
  sleep 0.1
done
browsed=0
[[ -n $port ]] && timeout 30 "$client" --port "$port" >/dev/null && browsed=1
kill -TERM "$server"
wait "$server" || true
trap - EXIT
((browsed)) || fail "the server installed by apt, run as vexlo-browsed, served no browse: $(cat "$r/tmp/log")"
echo "# kept: a change of the administrator's" >>"$r$conffile"
in_root apt-get install -y -q --reinstall "/tmp/${deb##*/}" >"$r/tmp/apt.log" 2>&1 ||
  fail "apt reinstall: $(cat "$r/tmp/apt.log")"
grep -qx "# kept: a change of the administrator's" "$r$conffile" ||
  fail "apt's reinstall did not keep the changed $conffile"
in_root dpkg --purge vexlo-browsed >"$r/tmp/apt.log" 2>&1 || fail "dpkg --purge: $(cat "$r/tmp/apt.log")"
[[ ! -e $r$conffile && ! -e $r/etc/systemd/system/multi-user.target.wants/$unit ]] ||
  fail "the purge left $conffile or the unit's link"
SCRIPT
  mkdir "$work/layer"
  layer=$work/layer runtime=$runtime deb=$deb unit=$unit conffile=$conffile \
    client=$(realpath "$out/bin/browse_client") \
    timeout 180 unshare -m --propagation private bash "$work/overlay.sh"
else
  echo "skipped: this machine permits no mount namespace (unshare -m)"
fi
echo "-- the vexlo-browsed package ok"
