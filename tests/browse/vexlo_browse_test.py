#!/usr/bin/env python3
"""vexlo-browse as a process, against vexlo-browsed on 127.0.0.1 with the test trees, and
against scripted servers of this file: one that stands between the client and vexlo-browsed
and breaks the exchange on purpose, and one that adds TLS (certificates made here with the
openssl command).

    vexlo_browse_test.py CASE --server PATH --client PATH

CASE is one of output (the table, -v and --json, against the golden texts beside this file),
watch, errors and tls. Every wait and loop is bounded, and every process started here is
ended here.
"""

import argparse
import json
import os
import queue
import re
import select
import signal
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time

import browse_test
from browse_test import (USB_HOST, Reader, Server, lay_usb_port, make_trees, receive_exactly,
                         remove_usb_port, request_frame, tree_attribute)

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT_SECONDS = 30
LINE_SECONDS = 15
STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"


def client(args, port, *extra, seconds=CLIENT_SECONDS):
    done = subprocess.run([args.client, *extra, f"127.0.0.1:{port}"], capture_output=True,
                          text=True, timeout=seconds, env={**os.environ, "TZ": "UTC"})
    return done.returncode, done.stdout, done.stderr


def golden(name):
    with open(os.path.join(HERE, "golden", name), encoding="utf-8") as text:
        return text.read()


def tree_server(args, sysfs, dev, *extra):
    make_trees(sysfs, dev)
    return Server(args, "--sysfs-root", sysfs, "--dev-root", dev, *extra)


def case_output(args):
    """The table, -v and --json of the test trees' four ports, as the golden texts say."""
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        server = tree_server(args, sysfs, dev)
        try:
            for extra, name in [((), "table.txt"), (("-v",), "verbose.txt"),
                                (("--json",), "ports.json")]:
                print(f"-- {name}")
                code, output, errors = client(args, server.port, *extra)
                assert code == 0 and errors == "", (code, errors)
                assert output == golden(name), f"{output}\n!=\n{golden(name)}"
            document = json.loads(output)
            assert [port["VendorId"] for port in document["ports"] if "VendorId" in port] == \
                [0xABCD, 0x0403]
        finally:
            server.stop_cleanly()


class Lines:
    """The output lines of a process, collected as they come."""

    def __init__(self, stream):
        self.queue = queue.Queue()
        threading.Thread(target=self._collect, args=(stream,), daemon=True).start()

    def _collect(self, stream):
        for line in stream:
            self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def next(self, seconds=LINE_SECONDS):
        try:
            return self.queue.get(timeout=seconds)
        except queue.Empty:
            raise AssertionError(f"no line within {seconds} s") from None

    def expect(self, patterns):
        """The next lines match `patterns`, in any order."""
        got = [self.next() for _ in patterns]
        left = list(patterns)
        for line in got:
            matched = [p for p in left if line is not None and re.fullmatch(p, line)]
            assert matched, f"{line!r} matches none of {left}"
            left.remove(matched[0])
        return got


def watcher(args, port, *extra):
    return subprocess.Popen([args.client, "--watch", *extra, f"127.0.0.1:{port}"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env={**os.environ, "TZ": "UTC"})


def end(process, signum):
    """Sends `signum` and returns the exit status and what stderr held."""
    try:
        process.send_signal(signum)
        status = process.wait(timeout=CLIENT_SECONDS)
        return status, process.stderr.read()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=10)


def case_watch(args):
    """--watch prints the table, then + for a port plugged in, ~ for each property that
    changed and - for a port unplugged, each with a time stamp; SIGINT stops the browse and
    closes, exit 0. With --json, one document a response."""
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        server = tree_server(args, sysfs, dev, "--rescan", "1", "--settle", "50")
        try:
            process = watcher(args, server.port)
            server.connections += 1
            lines = Lines(process.stdout)
            table = [lines.next() for _ in golden("table.txt").splitlines()]
            assert "\n".join(table) + "\n" == golden("table.txt"), table
            lay_usb_port(sysfs, "ttyUSB1", 3, "Cable A")
            lines.expect([rf"{STAMP} \+ ttyUSB1 Cable A 0403:6015 -"])
            tree_attribute(sysfs, f"{USB_HOST}/1-3/product", b"Cable B\n")
            lines.expect([rf'{STAMP} ~ ttyUSB1 Description: "Cable A" -> "Cable B"',
                          rf'{STAMP} ~ ttyUSB1 Product: "Cable A" -> "Cable B"'])
            remove_usb_port(sysfs, "ttyUSB1", 3)
            lines.expect([rf"{STAMP} - ttyUSB1"])
            status, errors = end(process, signal.SIGINT)
            assert status == 0 and errors == "", (status, errors)
            # Stopped and closed in order: the server saw the client leave between frames.
            server.wait_for(rf"connection {server.connections} closed: the client left$")

            print("-- --json, and SIGTERM")
            process = watcher(args, server.port, "--json")
            server.connections += 1
            lines = Lines(process.stdout)
            first = json.loads(lines.next())
            lay_usb_port(sysfs, "ttyUSB1", 3, "Cable A")
            second = json.loads(lines.next())
            names = [port["PortName"] for port in second["ports"]]
            assert names == [port["PortName"] for port in first["ports"]] + ["ttyUSB1"], names
            status, errors = end(process, signal.SIGTERM)
            assert status == 0 and errors == "", (status, errors)
            server.wait_for(rf"connection {server.connections} closed: the client left$")
        finally:
            server.stop_cleanly()


def read_frame(peer):
    (length,) = struct.unpack(">I", receive_exactly(peer, 4))
    return struct.pack(">I", length) + receive_exactly(peer, length)


def frame_root(frame):
    _, name, children = Reader(frame[9:]).node()
    return name, {child[1]: child[2] for child in children if child[0] in (2, 5)}


class Scripted:
    """A server on 127.0.0.1 that passes frames between one client at a time and vexlo-browsed
    on `upstream`, but for what `fault` does (see _serve), optionally in TLS (`context`); it
    records the requests' root names each client sent."""

    def __init__(self, upstream, fault=None, context=None, connections=1):
        self.upstream, self.fault, self.context = upstream, fault, context
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.listener.settimeout(CLIENT_SECONDS)
        self.port = self.listener.getsockname()[1]
        self.requests = []  # per connection
        self.failures = []  # the TLS handshakes this side refused
        self.thread = threading.Thread(target=self._run, args=(connections,), daemon=True)
        self.thread.start()

    def _run(self, connections):
        with self.listener:
            for _ in range(connections):
                try:
                    peer, _ = self.listener.accept()
                except OSError:
                    return
                with peer:
                    peer.settimeout(CLIENT_SECONDS)
                    if self.context:
                        try:
                            peer = self.context.wrap_socket(peer, server_side=True)
                        except (ssl.SSLError, OSError) as error:
                            self.failures.append(str(error))
                            continue
                    self.requests.append([])
                    try:
                        self._serve(peer)
                    except (ConnectionError, ssl.SSLError, OSError, struct.error):
                        pass

    def _serve(self, peer):
        """status: StartBrowseIn is answered "too many open" here, never passed on; close:
        the connection is closed once the browse has started; silent: ServiceCreateIn is
        never answered."""
        with socket.create_connection(("127.0.0.1", self.upstream), timeout=CLIENT_SECONDS) as up:
            deadline = time.monotonic() + CLIENT_SECONDS
            while time.monotonic() < deadline:
                ready = select.select([peer, up], [], [], 1)[0]
                if peer in ready or (self.context and peer.pending()):
                    frame = read_frame(peer)
                    root, members = frame_root(frame)
                    self.requests[-1].append(root)
                    if self.fault == "silent" and root == "ServiceCreateIn":
                        continue
                    if self.fault == "status" and root == "StartBrowseIn":
                        peer.sendall(request_frame(
                            "BrowseStatusOut", ("ServiceId", members["ServiceId"]),
                            ("SessionId", members["SessionId"]), ("BrowseId", 0),
                            ("StatusCode", 4), ("BrowseStatus", "too many open: at most 64")))
                        continue
                    up.sendall(frame)
                if up in ready:
                    frame = read_frame(up)
                    peer.sendall(frame)
                    if self.fault == "close" and frame_root(frame)[0] == "BrowseStatusOut":
                        return

    def join(self):
        self.thread.join(timeout=CLIENT_SECONDS + 10)
        assert not self.thread.is_alive(), "the scripted server did not end"


def case_errors(args):
    """Each failure is named with its address, with exit status 1 for a refusal and 2 for
    the connection or the exchange."""
    with socket.create_server(("127.0.0.1", 0)) as probe:
        free = probe.getsockname()[1]  # closed once the block ends: nobody listens there
    code, output, errors = client(args, free)
    assert (code, output) == (2, ""), (code, output)
    assert errors == f"vexlo-browse: cannot connect to 127.0.0.1:{free}: connection refused\n", \
        errors

    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        server = tree_server(args, sysfs, dev)
        try:
            cases = [
                ("status", (), 1, "the server answered StartBrowseIn with status 4: too many "
                                  "open: at most 64",
                 ["ServiceCreateIn", "SessionOpenIn", "StartBrowseIn", "CloseIn", "CloseIn"]),
                ("close", (), 2, "{address} closed the connection during the browse",
                 ["ServiceCreateIn", "SessionOpenIn", "StartBrowseIn"]),
                ("silent", ("--timeout", "1"), 2,
                 "{address} sent no reply to ServiceCreateIn within 1 s", ["ServiceCreateIn"]),
            ]
            for fault, extra, status, message, requests in cases:
                print(f"-- {fault}")
                scripted = Scripted(server.port, fault)
                started = time.monotonic()
                code, output, errors = client(args, scripted.port, *extra)
                scripted.join()
                server.connections += 1
                address = f"127.0.0.1:{scripted.port}"
                assert (code, output) == (status, ""), (code, output, errors)
                assert errors == f"vexlo-browse: {message.format(address=address)}\n", errors
                # A refusal leaves the connection sound: what was open is closed.
                assert scripted.requests == [requests], scripted.requests
                if fault == "silent":
                    assert time.monotonic() - started < 10, "the timeout did not hold"
        finally:
            server.stop_cleanly()

    print("-- a bad command line")
    for words in [["--timeout", "0"], ["--cert", "c.pem"], ["a:b:c:"], ["[::1"], ["--what"]]:
        done = subprocess.run([args.client, *words], capture_output=True, text=True, timeout=30)
        assert done.returncode == 2 and done.stderr.startswith("vexlo-browse: "), (words, done)


def openssl(*words, cwd):
    subprocess.run(["openssl", *words], cwd=cwd, check=True, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    """Two CAs; a server certificate for localhost and 127.0.0.1 and a client certificate,
    both of the first CA. Elliptic-curve keys: made in milliseconds."""
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for ca in ("ca", "other-ca"):
        openssl("req", "-x509", *key, "-keyout", f"{ca}.key", "-out", f"{ca}.pem", "-days", "2",
                "-subj", f"/CN=Test {ca}", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    for name, extension in [("server", "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                       "extendedKeyUsage=serverAuth\n"),
                            ("client", "extendedKeyUsage=clientAuth\n")]:
        with open(os.path.join(folder, f"{name}.ext"), "w") as out:
            out.write(extension)
        openssl("req", *key, "-keyout", f"{name}.key", "-out", f"{name}.csr", "-subj",
                f"/CN={name}", cwd=folder)
        openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-days", "2", "-extfile", f"{name}.ext", "-out", f"{name}.pem",
                cwd=folder)


def case_tls(args):
    """Over TLS with a client certificate, the same table as in plaintext; a server of another
    CA, and a client without a certificate, fail as TLS with the address: through a scripted
    TLS server, then against vexlo-browsed's own mutual TLS."""
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev, \
            tempfile.TemporaryDirectory() as certificates:
        make_certificates(certificates)
        path = lambda name: os.path.join(certificates, name)  # noqa: E731
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(path("server.pem"), path("server.key"))
        context.load_verify_locations(path("ca.pem"))
        context.verify_mode = ssl.CERT_REQUIRED
        server = tree_server(args, sysfs, dev)
        try:
            scripted = Scripted(server.port, context=context, connections=3)
            address = f"127.0.0.1:{scripted.port}"
            mine = ["--cert", path("client.pem"), "--key", path("client.key")]
            code, output, errors = client(args, scripted.port, "--ca", path("ca.pem"), *mine)
            assert (code, output, errors) == (0, golden("table.txt"), ""), (code, errors)

            print("-- a server of another CA")
            code, output, errors = client(args, scripted.port, "--ca", path("other-ca.pem"), *mine)
            assert (code, output) == (2, ""), (code, output)
            assert errors.startswith(f"vexlo-browse: TLS with {address} failed: certificate "
                                     "verify failed ("), errors

            print("-- no client certificate")
            code, output, errors = client(args, scripted.port, "--ca", path("ca.pem"))
            assert (code, output) == (2, ""), (code, output)
            assert errors.startswith(f"vexlo-browse: TLS with {address} failed: "), errors
            scripted.join()
            assert len(scripted.requests) == 1 and len(scripted.failures) == 2, \
                (scripted.requests, scripted.failures)
            server.connections += 1
        finally:
            server.stop_cleanly()

        print("-- vexlo-browsed's own mutual TLS")
        os.chmod(path("server.key"), 0o600)  # the server refuses a key others may read
        server = Server(args, "--sysfs-root", sysfs, "--dev-root", dev, "--tls-cert",
                        path("server.pem"), "--tls-key", path("server.key"), "--client-ca",
                        path("ca.pem"))
        try:
            code, output, errors = client(args, server.port, "--ca", path("ca.pem"), *mine)
            assert (code, output, errors) == (0, golden("table.txt"), ""), (code, errors)
            code, output, errors = client(args, server.port, "--ca", path("ca.pem"))
            assert code == 2 and errors.startswith(
                f"vexlo-browse: TLS with 127.0.0.1:{server.port} failed: "), (code, errors)
            server.connections += 2
        finally:
            server.stop_cleanly()


CASES = {"output": case_output, "watch": case_watch, "errors": case_errors, "tls": case_tls}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=CASES)
    parser.add_argument("--server", required=True)
    parser.add_argument("--client", required=True)
    args = parser.parse_args()
    args.wrapper = None
    args.client_wrapper = None
    CASES[args.case](args)
    print(f"{args.case}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
