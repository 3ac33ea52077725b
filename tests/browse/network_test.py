#!/usr/bin/env python3
"""vexlo-browsed's addresses, settings file and mutual TLS, as processes over 127.0.0.1 and ::1.

    network_test.py CASE --server PATH --client PATH

CASE is one of listen, config, tls, handshake, reload, and robustness-tls and slots-tls
(browse_test's hostile clients, under TLS). The certificates are
made here with the openssl command, in a temporary folder, valid for a day (the expired one
ended a day ago). Every wait and loop is bounded, and every process started here is ended here.
"""

import argparse
import os
import re
import select
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

import browse_test as base

SECONDS = 20


def openssl(folder, *words):
    subprocess.run(["openssl", *words], cwd=folder, check=True, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Certificates:
    """Two CAs; server certificates for localhost, 127.0.0.1 and ::1 (a second one for the
    reload); a good client, one of the other CA and an expired one."""

    def __init__(self, folder):
        self.folder = folder
        for ca in ["ca", "other-ca"]:
            openssl(folder, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                    "-nodes", "-keyout", f"{ca}.key", "-out", f"{ca}.crt", "-days", "1",
                    "-subj", f"/CN=test {ca}", "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        server = "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\nextendedKeyUsage=serverAuth\n"
        client = "extendedKeyUsage=clientAuth\n"
        self.issue("server", "ca", "/CN=localhost", server)
        self.issue("server2", "ca", "/CN=localhost renewed", server)
        self.issue("good", "ca", "/CN=good client", client)
        self.issue("stranger", "other-ca", "/CN=stranger", client)
        self.issue("expired", "ca", "/CN=expired client", client, days="-1")

    def issue(self, name, ca, subject, extensions, days="1"):
        with open(self.path(f"{name}.ext"), "w") as out:
            out.write(extensions)
        openssl(self.folder, "req", "-new", "-newkey", "ec", "-pkeyopt",
                "ec_paramgen_curve:P-256", "-nodes", "-keyout", f"{name}.key", "-out",
                f"{name}.csr", "-subj", subject)
        openssl(self.folder, "x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca}.crt", "-CAkey",
                f"{ca}.key", "-CAcreateserial", "-out", f"{name}.crt", "-days", days, "-extfile",
                f"{name}.ext")
        os.chmod(self.path(f"{name}.key"), 0o600)

    def path(self, name):
        return os.path.join(self.folder, name)

    def server_options(self, name="server"):
        return ["--tls-cert", self.path(f"{name}.crt"), "--tls-key", self.path(f"{name}.key"),
                "--client-ca", self.path("ca.crt")]

    def context(self, client="good"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.load_verify_locations(self.path("ca.crt"))
        context.options |= ssl.OP_IGNORE_UNEXPECTED_EOF  # the server closes without a goodbye
        if client:
            context.load_cert_chain(self.path(f"{client}.crt"), self.path(f"{client}.key"))
        return context


class TlsServer(base.Server):
    """A vexlo-browsed on 127.0.0.1 and ::1 under TLS; connect() is a good client's."""

    certificates = None  # set by the case

    def __init__(self, args, *extra, **options):
        super().__init__(args, *self.certificates.server_options(), *extra, **options)
        self.port6 = int(self.wait_for(r"^listening on \[::1\]:(\d+)$", 5).split(":")[-1])

    def connect(self, buffer_bytes=None, client="good", host="127.0.0.1"):
        peer, number = super().connect(buffer_bytes) if host == "127.0.0.1" else self.connect6()
        return self.certificates.context(client).wrap_socket(peer, server_hostname="localhost"), number

    def connect6(self):
        peer = socket.create_connection(("::1", self.port6), timeout=SECONDS)
        self.connections += 1
        return peer, self.connections


class TlsProxy:
    """A port on 127.0.0.1 whose one connection is carried to host:port under TLS with a good
    client's certificate: browse_client, which speaks plaintext, does its exchange through it."""

    def __init__(self, certificates, host, port):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.listener.settimeout(SECONDS)
        self.port = self.listener.getsockname()[1]
        self.outer = certificates.context().wrap_socket(
            socket.create_connection((host, port), timeout=SECONDS), server_hostname="localhost")
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        try:
            inner, _ = self.listener.accept()
        except OSError:
            return
        deadline = time.monotonic() + base.CLIENT_SECONDS
        with inner, self.outer:
            while time.monotonic() < deadline:
                ready = [self.outer] if self.outer.pending() else select.select(
                    [inner, self.outer], [], [], 0.2)[0]
                for side in ready:
                    # A TLS record need not hold data (a session ticket): read without waiting.
                    side.settimeout(0 if side is self.outer else SECONDS)
                    try:
                        data = side.recv(65536)
                    except ssl.SSLWantReadError:
                        continue
                    if not data:
                        return
                    other = self.outer if side is inner else inner
                    other.settimeout(SECONDS)
                    other.sendall(data)

    def close(self):
        self.listener.close()
        self.thread.join(timeout=SECONDS)


def tls_exchange(args, server, host="127.0.0.1"):
    """browse_client's whole exchange under TLS, through a proxy."""
    proxy = TlsProxy(server.certificates, host, server.port if host == "127.0.0.1" else server.port6)
    try:
        code, output, errors = base.run_client(args, proxy.port)
    finally:
        proxy.close()
    server.connections += 1
    assert code == 0, f"client exit {code}: {errors}\n{output}\n{server.seen[-10:]}"
    return base.check_replies(output)


def start_fails(args, *words, status, line, config=None):
    """The server refuses to start with `words`: exit `status`, one line on stderr like `line`."""
    done = subprocess.run([args.server, *words], capture_output=True, text=True, timeout=SECONDS,
                          stdin=subprocess.DEVNULL)
    assert done.returncode == status, f"{words}: exit {done.returncode}: {done.stderr}{done.stdout}"
    errors = done.stderr.splitlines()
    assert len(errors) == 1 and re.fullmatch(line, errors[0]), f"{words}: {done.stderr!r}"
    assert "listening" not in done.stdout, done.stdout


def first_lines(args, *words, count):
    """The first `count` lines of a server started with `words`, then the server stopped."""
    process = subprocess.Popen([args.server, *words], stdout=subprocess.PIPE, text=True,
                               stdin=subprocess.DEVNULL)
    try:
        ready = []
        deadline = time.monotonic() + SECONDS
        while len(ready) < count and time.monotonic() < deadline:
            if select.select([process.stdout], [], [], 1)[0]:
                ready.append(process.stdout.readline().rstrip("\n"))
        return ready
    finally:
        process.terminate()
        assert process.wait(timeout=10) == 0
        process.stdout.close()


def case_listen(args):
    """--listen and --port: the addresses served, the order of their lines, and each reason the
    start is refused; an address other than loopback only with TLS or --insecure-plaintext."""
    print("-- the default addresses, both served")
    server = base.Server(args)
    try:
        port6 = int(server.wait_for(r"^listening on \[::1\]:(\d+)$", 5).split(":")[-1])
        assert port6 != 0
        base.check_exchange(args, server)
        code, output, errors = base.run_client(args, port6, "--host", "::1")
        assert code == 0, errors
        base.check_replies(output)
    finally:
        server.stop_cleanly()

    print("-- --listen, repeated: one line each, in the order given, before any other")
    lines = first_lines(args, "--listen", "[::1]:0", "--listen", "127.0.0.1:0", "--listen",
                        "127.0.0.2:0", count=4)
    assert [re.sub(r":\d+$", "", line) for line in lines[:3]] == [
        "listening on [::1]", "listening on 127.0.0.1", "listening on 127.0.0.2"], lines
    assert not lines[3].startswith("listening"), lines

    print("-- refused starts")
    with socket.create_server(("127.0.0.1", 0)) as taken:
        port = taken.getsockname()[1]
        start_fails(args, "--listen", f"127.0.0.1:{port}", status=1,
                    line=rf"vexlo-browsed: cannot listen on 127\.0\.0\.1:{port}: address already "
                         r"in use \(--port 0 picks a free port\)")
    for address, why in [("127.0.0.1", r"no port: write ADDR:PORT"),
                         ("localhost:5150", r"not an IPv4 address.*"),
                         ("::1:5150", r"not an IPv4 address.*"),
                         ("[::1]5150", r"an IPv6 address is written \[ADDR\]:PORT"),
                         ("[fe80::zz]:0", r"not an IPv6 address"),
                         ("127.0.0.1:65536", r"the port is not a number from 0 to 65535")]:
        start_fails(args, "--listen", address, status=1,
                    line=rf"vexlo-browsed: cannot listen on {re.escape(address)}: {why}")
    # TEST-NET-1 is on no machine: refused before any traffic could be sent.
    start_fails(args, "--listen", "192.0.2.1:0", "--insecure-plaintext", status=1,
                line=r"vexlo-browsed: cannot listen on 192\.0\.2\.1:0: not an address of this "
                     r"machine")
    start_fails(args, "--listen", "0.0.0.0:0", status=2,
                line=r"vexlo-browsed: cannot listen on 0\.0\.0\.0:0: an address other than "
                     r"loopback is served only with --tls-cert, --tls-key and --client-ca .*")
    start_fails(args, "--listen", "127.0.0.1:0", "--port", "0", status=2,
                line=r"vexlo-browsed: --port is the port of the default addresses; .*")
    start_fails(args, "--max-connections", "0", status=2,
                line=r'vexlo-browsed: bad --max-connections "0": a number of connections, 1 to '
                     r"65536")

    print("-- --insecure-plaintext: served, with a warning")
    server = base.Server(args, "--listen", "0.0.0.0:0", "--insecure-plaintext")
    try:
        server.wait_for(r"^warning: 0\.0\.0\.0:0 is served in plaintext \(--insecure-plaintext\)")
        base.check_exchange(args, server)  # through 127.0.0.1, which the wildcard covers
    finally:
        server.stop_cleanly()


def case_config(args):
    """--config reads the options' settings by the same names; the command line wins; each
    error names the file and the line."""
    with tempfile.TemporaryDirectory() as folder:
        config = os.path.join(folder, "browsed.conf")

        def write(text):
            with open(config, "w") as out:
                out.write(text)

        print("-- settings from the file, the command line's win")
        write("# the test's server\n\nlisten = 127.0.0.1:0   # IPv4 only\nmax-connections = 2\n"
              "idle-timeout = 1\n")
        server = base.Server(args, "--config", config, idle=base.IDLE_SECONDS)
        try:
            base.check_exchange(args, server)
            first, _ = server.connect()
            second, number = server.connect()
            with first, second:
                # --idle-timeout of the command line (3 s), not the file's 1 s: still open.
                time.sleep(1.5)
                base.ask_nothing(first)
                third, _ = server.connect()
                with third:
                    server.wait_for(rf"connection {number} closed: its slot given to connection "
                                    rf"{server.connections}: all 2 were taken")
            lines = [line for line in server.seen if line.startswith("listening")]
            assert len(lines) == 1, server.seen  # no [::1]: the file's listen replaced the default
        finally:
            server.stop_cleanly()

        print("-- errors name the file and the line")
        for text, line in [
            ("listen = 127.0.0.1:0\nbogus = 1\n", rf"{re.escape(config)}:2: unknown key \"bogus\""),
            ("\n\nidle-timeout = abc\n",
             rf'{re.escape(config)}:3: bad idle-timeout "abc": a whole number of seconds, 1 to '
             r"86400"),
            ("listen 127.0.0.1:0\n", rf"{re.escape(config)}:1: not a line of key = value"),
            ("insecure-plaintext = yes\n",
             rf'{re.escape(config)}:1: bad insecure-plaintext "yes": true or false'),
            ("config = other.conf\n", rf'{re.escape(config)}:1: unknown key "config"'),
        ]:
            write(text)
            start_fails(args, "--config", config, status=2, line=f"vexlo-browsed: {line}")
        write("# fine\nlisten = 127.0.0.1:x\n")
        start_fails(args, "--config", config, status=1,
                    line=rf"vexlo-browsed: {re.escape(config)}:2: cannot listen on 127\.0\.0\.1:x: "
                         r"the port is not a number from 0 to 65535")
        missing = os.path.join(folder, "missing.conf")
        start_fails(args, "--config", missing, status=2,
                    line=rf'vexlo-browsed: cannot read --config "{re.escape(missing)}"')


def expect_refused(server, peer, number, why):
    """The server refuses connection `number` for `why` and issues it nothing."""
    line = server.wait_for(rf"^connection {number} closed: refused from "
                           rf"(127\.0\.0\.1|\[::1\]):\d+: ")
    assert re.search(why, line), line
    try:
        peer.sendall(base.STOP_NOTHING)
        assert peer.recv(1) == b"", "the server answered"
    except (ssl.SSLError, ConnectionResetError, BrokenPipeError):
        pass  # told of the refusal at its first read (TLS 1.3), or at once
    finally:
        peer.close()


def raw_connect(server):
    peer, number = base.Server.connect(server)
    return peer, number


def case_tls(args):
    """Mutual TLS: a good client's whole exchange on 127.0.0.1 and ::1; each bad client refused
    and logged while the good one is served; a key others can read stops the start."""
    with tempfile.TemporaryDirectory() as folder:
        TlsServer.certificates = certificates = Certificates(folder)
        server = TlsServer(args)
        try:
            print("-- a good client's exchange, on 127.0.0.1 and on ::1")
            tls_exchange(args, server)
            server.wait_for(r"^connection 1 accepted from 127\.0\.0\.1:\d+, client /CN=good client$")
            tls_exchange(args, server, host="::1")
            server.wait_for(r"^connection 2 accepted from \[::1\]:\d+, client /CN=good client$")

            print("-- bad clients refused, the good one still served")
            for client, why in [
                (None, r"no client certificate"),
                ("stranger", r"client certificate refused: unable to get local issuer "
                             r"certificate \(/CN=stranger\)"),
                ("expired", r"client certificate refused: certificate has expired "
                            r"\(/CN=expired client\)"),
            ]:
                print(f"--- {client or 'no certificate'}")
                context = certificates.context(client)
                peer, number = raw_connect(server)
                try:
                    peer = context.wrap_socket(peer, server_hostname="localhost")
                except (ssl.SSLError, ConnectionResetError):
                    pass  # TLS 1.2 would say so in the handshake
                expect_refused(server, peer, number, why)
                tls_exchange(args, server)
            print("--- plaintext to a TLS port")
            peer, number = raw_connect(server)
            peer.sendall(base.STOP_NOTHING)
            expect_refused(server, peer, number, r"not TLS: ")
            tls_exchange(args, server)
            print("--- TLS 1.2 still served")
            context = certificates.context()
            context.maximum_version = ssl.TLSVersion.TLSv1_2
            peer, _ = raw_connect(server)
            with context.wrap_socket(peer, server_hostname="localhost") as peer:
                base.ask_nothing(peer)
            print("--- TLS 1.3 when the client has it")
            peer, _ = server.connect()
            with peer:
                assert peer.version() == "TLSv1.3", peer.version()
        finally:
            server.stop_cleanly()

        print("-- refused starts")
        key = certificates.path("server.key")
        os.chmod(key, 0o640)
        start_fails(args, *certificates.server_options(), "--port", "0", status=1,
                    line=rf"vexlo-browsed: --tls-key {re.escape(key)}: readable by others than "
                         r"its owner \(mode 0640\).*")
        os.chmod(key, 0o600)
        start_fails(args, "--tls-cert", certificates.path("server.crt"), "--port", "0", status=2,
                    line=r"vexlo-browsed: --tls-cert, --tls-key and --client-ca go together")
        start_fails(args, "--tls-cert", certificates.path("server.crt"), "--tls-key",
                    certificates.path("good.key"), "--client-ca", certificates.path("ca.crt"),
                    "--port", "0", status=1,
                    line=r"vexlo-browsed: --tls-key .*good\.key: refused: .*")

        print("-- an address other than loopback, with TLS")
        server = TlsServer(args, "--listen", "0.0.0.0:0", "--listen", "[::1]:0")
        try:
            tls_exchange(args, server)
        finally:
            server.stop_cleanly()


def case_handshake(args):
    """A stalled handshake is ended by --handshake-timeout; 32 of them do not lock out a good
    client, whose connection takes the slot of one of them."""
    with tempfile.TemporaryDirectory() as folder:
        TlsServer.certificates = Certificates(folder)
        server = TlsServer(args, "--handshake-timeout", "1")
        try:
            peer, number = raw_connect(server)
            with peer:
                line = server.wait_for(rf"^connection {number} closed: ")
                assert re.search(r"refused from 127\.0\.0\.1:\d+: TLS handshake not complete after "
                                 r"1 s \(--handshake-timeout\)$", line), line
        finally:
            server.stop_cleanly()

        server = TlsServer(args, "--handshake-timeout", "60", idle=base.SLOT_IDLE_SECONDS)
        stalled = []
        try:
            for _ in range(32):
                stalled.append(raw_connect(server))
            numbers = {number for _, number in stalled}
            server.wait_for(rf"connection {max(numbers)} opened")
            tls_exchange(args, server)
            line = server.wait_for(rf"closed: its slot given to connection {server.connections}: ")
            assert int(re.search(r"connection (\d+) closed", line).group(1)) in numbers, line
        finally:
            for peer, _ in stalled:
                peer.close()
            server.stop_cleanly()


def case_reload(args):
    """SIGHUP reads the TLS files again: a new connection sees the new certificate, an open one
    goes on; files that fail to load leave the old ones in use."""
    with tempfile.TemporaryDirectory() as folder:
        TlsServer.certificates = certificates = Certificates(folder)
        live = os.path.join(folder, "live")
        os.mkdir(live)

        def install(name):
            for kind in ["crt", "key"]:
                with open(certificates.path(f"{name}.{kind}"), "rb") as source:
                    data = source.read()
                target = os.path.join(live, f"server.{kind}")
                with open(target, "wb") as out:
                    out.write(data)
                os.chmod(target, 0o600)

        def subject(peer):
            return dict(pair[0] for pair in peer.getpeercert()["subject"])["commonName"]

        install("server")
        certificates.path = lambda name, folder=folder: os.path.join(
            live if name.startswith("server.") else folder, name)
        server = TlsServer(args, idle=base.SLOT_IDLE_SECONDS)
        try:
            old, _ = server.connect()
            with old:
                assert subject(old) == "localhost"
                install("server2")
                server.process.send_signal(base.signal.SIGHUP)
                server.wait_for(r"^SIGHUP: TLS files read again, new connections use them$")
                new, _ = server.connect()
                with new:
                    assert subject(new) == "localhost renewed"
                base.ask_nothing(old)  # the open connection goes on

                with open(os.path.join(live, "server.crt"), "w") as out:
                    out.write("not a certificate\n")
                server.process.send_signal(base.signal.SIGHUP)
                server.wait_for(r"^SIGHUP: TLS files not taken, the old ones stay in use: "
                                r"--tls-cert .*server\.crt: refused: ")
                new, _ = server.connect()
                with new:
                    assert subject(new) == "localhost renewed"
                base.ask_nothing(old)
            tls_exchange(args, server)
        finally:
            server.stop_cleanly()


def under_tls(case):
    """Today's `case` of browse_test, its server and its good clients under TLS."""
    def run(args):
        with tempfile.TemporaryDirectory() as folder:
            TlsServer.certificates = Certificates(folder)
            base.Server = TlsServer
            base.check_exchange = tls_exchange
            case(args)
    return run


CASES = {"listen": case_listen, "config": case_config, "tls": case_tls,
         "handshake": case_handshake, "reload": case_reload,
         "robustness-tls": under_tls(base.case_robustness),
         "slots-tls": under_tls(base.case_slots)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=CASES)
    parser.add_argument("--server", required=True)
    parser.add_argument("--client", required=True)
    args = parser.parse_args()
    args.wrapper = None
    CASES[args.case](args)
    print(f"{args.case}: ok")


if __name__ == "__main__":
    sys.exit(main())
