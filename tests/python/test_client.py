"""vexlo.Client and `python -m vexlo browse` over 127.0.0.1: against vexlo-browsed (named by
VEXLO_BROWSED) on the test sysfs trees of tests/browse, and against a scripted server in a
thread of this process that answers as the script says (updates, a status 4, a close during
the browse, silence, TLS with client certificates the test makes with the openssl CLI).
Every wait is bounded, and every process and thread started here is ended here."""
import importlib.util
import os
import queue
import re
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from typing import Callable, List, Optional

import vexlo
from vexlo import U32

from fixtures import SOURCE_DIR

SECONDS = 20  # any one wait of the tests
SERVER = os.environ.get("VEXLO_BROWSED")

# The trees tests/browse lays out, from its own code.
_spec = importlib.util.spec_from_file_location(
    "browse_test", os.path.join(SOURCE_DIR, "tests", "browse", "browse_test.py"))
browse_test = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(browse_test)

TABLE = """\
PORT     DESCRIPTION       MANUFACTURER  VID:PID    SERIAL
ttyACM0  Modem             -             abcd:00ef  -
ttyS2    serial8250        -             -          -
ttyS10   serial            -             -          -
ttyUSB0  USB Serial Cable  Caf\ufffd Ports    0403:6001  A600XYZ1
"""
USB0 = {"PortName": "ttyUSB0", "PortNumber": U32(0), "SystemLocation": "/dev/ttyUSB0",
        "DeviceClass": "usb-serial", "Description": "USB Serial Cable", "Driver": "ftdi_sio",
        "Manufacturer": "Caf\ufffd Ports", "Product": "USB Serial Cable",
        "SerialNumber": "A600XYZ1", "VendorId": U32(0x0403), "ProductId": U32(0x6001),
        "Interface": U32(0), "UsbLocation": "1-1.2:1.0",
        "ById": "/dev/serial/by-id/usb-Cafe_Ports_USB_Serial_Cable_A600XYZ1-if00-port0"}


def run_cli(*args: str, seconds: float = SECONDS) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, "-m", "vexlo", "browse", *args], capture_output=True,
                          text=True, timeout=seconds)


def free_port() -> int:
    """A port of 127.0.0.1 that nothing listens on."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return int(probe.getsockname()[1])


@unittest.skipUnless(SERVER, "VEXLO_BROWSED names no vexlo-browsed")
class AgainstTheServer(unittest.TestCase):
    """vexlo-browsed on the test trees: the USB adapter, the modem and two serial ports."""

    @classmethod
    def setUpClass(cls):
        cls.trees = tempfile.TemporaryDirectory()
        sysfs, dev = (os.path.join(cls.trees.name, name) for name in ("sys", "dev"))
        os.makedirs(dev)
        browse_test.make_trees(sysfs, dev)
        cls.server = subprocess.Popen(
            [SERVER, "--port", "0", "--sysfs-root", sysfs, "--dev-root", dev],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        first = cls.server.stdout.readline()
        match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)\n", first)
        if not match:
            cls.tearDownClass()
            raise AssertionError(f"the server's first line: {first!r}")
        cls.port = int(match.group(1))
        cls.address = f"127.0.0.1:{cls.port}"

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        try:
            cls.server.wait(timeout=SECONDS)
        except subprocess.TimeoutExpired:
            cls.server.kill()
            cls.server.wait(timeout=SECONDS)
        cls.server.stdout.close()
        cls.trees.cleanup()

    def log_until(self, pattern: str) -> str:
        """The server's next log line that matches, read within SECONDS."""
        deadline = time.monotonic() + SECONDS
        while time.monotonic() < deadline:
            line = self.server.stdout.readline()  # the server logs every connection
            if not line:
                break
            if re.search(pattern, line):
                return line
        raise AssertionError(f"no log line {pattern!r}")

    def test_browse_and_watch_on_one_session(self):
        with vexlo.Client("127.0.0.1", self.port, timeout=SECONDS) as client:
            ports = client.browse()
            self.assertEqual([p.properties["PortName"] for p in ports],
                             ["ttyACM0", "ttyS2", "ttyS10", "ttyUSB0"])
            usb = ports[3].properties
            self.assertEqual(usb, USB0)
            # Numbers keep their kind: the server's are unsigned.
            self.assertIs(type(usb["VendorId"]), U32)
            seen = 0
            for snapshot in client.watch():
                self.assertEqual(snapshot, ports)
                seen += 1
                break
            # The watch left stopped its browse: the session takes another at once.
            self.assertEqual(client.browse(), ports)
        self.assertEqual(seen, 1)
        self.log_until(r"connection \d+ closed: the client left")

    def test_the_command(self):
        done = run_cli(self.address)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, TABLE, ""))
        done = run_cli("--json", self.address)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.count("\n"), 1)
        self.assertIn('{"ById": "/dev/serial/by-id/usb-Cafe_Ports_USB_Serial_Cable_A600XYZ1-if00'
                      '-port0", "Description": "USB Serial Cable", "DeviceClass": "usb-serial", '
                      '"Driver": "ftdi_sio", "Interface": 0, "Manufacturer": "Caf\ufffd Ports", '
                      '"PortName": "ttyUSB0", "PortNumber": 0, "Product": "USB Serial Cable", '
                      '"ProductId": 24577, "SerialNumber": "A600XYZ1", "SystemLocation": '
                      '"/dev/ttyUSB0", "UsbLocation": "1-1.2:1.0", "VendorId": 1027}]}\n',
                      done.stdout)
        done = run_cli("-v", self.address)
        self.assertIn("ttyACM0  Modem             -             abcd:00ef  -\n"
                      "    Description: Modem\n    DeviceClass: acm\n", done.stdout)
        self.assertIn("    ProductId: 00ef\n", done.stdout)

    def test_the_command_watching_stops_on_a_signal(self):
        for signum in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signum.name):
                watcher = subprocess.Popen(
                    [sys.executable, "-m", "vexlo", "browse", "--watch", self.address],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    table = "".join(watcher.stdout.readline() for _ in range(5))
                    self.assertEqual(table, TABLE)
                    watcher.send_signal(signum)
                    out, err = watcher.communicate(timeout=SECONDS)
                    self.assertEqual((watcher.returncode, out, err), (0, "", ""))
                finally:
                    if watcher.poll() is None:
                        watcher.kill()
                        watcher.communicate(timeout=SECONDS)
                self.log_until(r"connection \d+ closed: the client left")


def frame(message: vexlo.Message) -> bytes:
    body = vexlo.encode(message)
    return struct.pack(">I", len(body)) + body


class Peer:
    """The scripted server's end of one connection."""

    def __init__(self, connection: socket.socket) -> None:
        self.connection = connection
        self.requests: List[vexlo.Message] = []

    def read(self) -> Optional[vexlo.Message]:
        """The client's next request; None once it closed."""
        data = b""
        while len(data) < 4 or len(data) < 4 + struct.unpack(">I", data[:4])[0]:
            piece = self.connection.recv(65536)
            if not piece:
                return None
            data += piece
        request = vexlo.decode(data[4:])
        self.requests.append(request)
        return request

    def send(self, *messages: vexlo.Message) -> None:
        self.connection.sendall(b"".join(frame(m) for m in messages))

    def answer(self, request: Optional[vexlo.Message], status: int = 0, text: str = "") -> None:
        """The reply vexlo-browsed gives a request, with identifiers 7, 8 and 9."""
        if isinstance(request, vexlo.ServiceCreateIn):
            self.send(vexlo.ServerStatusOut(7, 0, status, text or "created"))
        elif isinstance(request, vexlo.SessionOpenIn):
            self.send(vexlo.SessionStatusOut(7, 8, status, text or "opened"))
        elif isinstance(request, vexlo.StartBrowseIn):
            self.send(vexlo.BrowseStatusOut(7, 8, 9, status, text or "started"))
        elif isinstance(request, vexlo.StopBrowseIn):
            self.send(vexlo.BrowseStatusOut(7, 8, 9, status, text or "stopped"))
        elif isinstance(request, vexlo.CloseIn):
            self.send(vexlo.SessionStatusOut(7, request.session_id, status, text or "closed"))

    def answer_until(self, cls: type) -> None:
        """Answers every request until one of `cls` has come (answered too)."""
        while True:
            request = self.read()
            if request is None:
                raise AssertionError(f"the client left before {cls.__name__}")
            self.answer(request)
            if isinstance(request, cls):
                return

    def answer_all(self) -> None:
        """Answers every request until the client leaves."""
        while (request := self.read()) is not None:
            self.answer(request)


def response(*ports: dict) -> vexlo.BrowseResponseOut:
    return vexlo.BrowseResponseOut(7, 8, 9, [vexlo.PortInfo(dict(p)) for p in ports])


class ScriptedServer:
    """A server on 127.0.0.1 that runs `script` on one connection in a thread, TLS with
    `context`; `error` holds what the script raised."""

    def __init__(self, script: Callable[[Peer], None],
                 context: Optional[ssl.SSLContext] = None) -> None:
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.listener.settimeout(SECONDS)
        self.port = int(self.listener.getsockname()[1])
        self.address = f"127.0.0.1:{self.port}"
        self.script, self.context = script, context
        self.peer: Optional[Peer] = None
        self.error: Optional[BaseException] = None
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self) -> None:
        try:
            connection, _ = self.listener.accept()
            connection.settimeout(SECONDS)
            if self.context is not None:
                connection = self.context.wrap_socket(connection, server_side=True)
            with connection:
                self.peer = Peer(connection)
                self.script(self.peer)
        except BaseException as error:  # the test looks at it
            self.error = error

    def __enter__(self) -> "ScriptedServer":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.listener.close()
        self.thread.join(SECONDS)
        assert not self.thread.is_alive(), "the scripted server did not end"

    def requests(self) -> List[str]:
        return [type(r).__name__ for r in (self.peer.requests if self.peer else [])]


FT232 = {"PortName": "ttyUSB0", "Description": "FT232R USB UART", "VendorId": U32(0x0403),
         "ProductId": U32(0x6001), "SerialNumber": "A50285BI", "Product": "old"}
ACM = {"PortName": "ttyACM0", "Description": "Modem"}
PLUGGED = dict(FT232, PortName="ttyUSB1")
CHANGED = dict(FT232, Product="new")
UPDATES = [response(ACM, FT232), response(ACM, FT232, PLUGGED), response(ACM, CHANGED, PLUGGED),
           response(CHANGED, PLUGGED)]


def pushing(peer: Peer) -> None:
    """A browse told three changes, and one more pushed as the client stops it."""
    peer.answer_until(vexlo.StartBrowseIn)
    peer.send(*UPDATES)
    request = peer.read()
    peer.send(UPDATES[0])  # crosses the client's StopBrowseIn
    peer.answer(request)
    peer.answer_all()


class Scripted(unittest.TestCase):
    def serve(self, script: Callable[[Peer], None], **kwargs) -> ScriptedServer:
        server = ScriptedServer(script, **kwargs)
        self.addCleanup(lambda: self.assertIsNone(server.error))
        self.addCleanup(server.__exit__)
        return server

    def test_watch_yields_a_snapshot_a_change_and_stops_its_browse_when_left(self):
        server = self.serve(pushing)
        got = []
        with vexlo.Client("127.0.0.1", server.port, timeout=SECONDS) as client:
            for ports in client.watch():
                got.append([p.properties for p in ports])
                if len(got) == len(UPDATES):
                    break
        server.thread.join(SECONDS)
        self.assertEqual(got, [[p.properties for p in u.ports] for u in UPDATES])
        self.assertEqual(server.requests(), ["ServiceCreateIn", "SessionOpenIn", "StartBrowseIn",
                                             "StopBrowseIn", "CloseIn", "CloseIn"])
        stop, session, service = server.peer.requests[3:]
        self.assertEqual((stop.service_id, stop.session_id, stop.browse_id), (7, 8, 9))
        self.assertEqual((session.session_id, service.session_id), (8, 0))

    def test_the_command_watching(self):
        stamp = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"
        server = self.serve(pushing)
        watcher = subprocess.Popen([sys.executable, "-m", "vexlo", "browse", "--watch",
                                    server.address], stdout=subprocess.PIPE, text=True)
        try:
            lines = [watcher.stdout.readline() for _ in range(6)]
            watcher.send_signal(signal.SIGINT)
            self.assertEqual(watcher.wait(timeout=SECONDS), 0)
        finally:
            if watcher.poll() is None:
                watcher.kill()
            watcher.communicate(timeout=SECONDS)
        self.assertEqual(lines[:3], [
            "PORT     DESCRIPTION      MANUFACTURER  VID:PID    SERIAL\n",
            "ttyACM0  Modem            -             -          -\n",
            "ttyUSB0  FT232R USB UART  -             0403:6001  A50285BI\n"])
        patterns = [rf"{stamp} \+ ttyUSB1 FT232R USB UART 0403:6001 A50285BI\n",
                    rf'{stamp} ~ ttyUSB0 Product: "old" -> "new"\n', rf"{stamp} - ttyACM0\n"]
        for line, pattern in zip(lines[3:], patterns):
            self.assertRegex(line, "^" + pattern + "$")
        self.assertEqual(server.requests()[-3:], ["StopBrowseIn", "CloseIn", "CloseIn"])

    def test_the_command_watching_in_json(self):
        server = self.serve(pushing)
        watcher = subprocess.Popen([sys.executable, "-m", "vexlo", "browse", "--watch", "--json",
                                    server.address], stdout=subprocess.PIPE, text=True)
        try:
            lines = [watcher.stdout.readline() for _ in range(len(UPDATES))]
            watcher.send_signal(signal.SIGTERM)
            self.assertEqual(watcher.wait(timeout=SECONDS), 0)
        finally:
            if watcher.poll() is None:
                watcher.kill()
            watcher.communicate(timeout=SECONDS)
        self.assertEqual(lines[1], '{"ports": [{"Description": "Modem", "PortName": "ttyACM0"}, '
                         + ', '.join(['{"Description": "FT232R USB UART", "PortName": '
                                      f'"{name}", "Product": "old", "ProductId": 24577, '
                                      '"SerialNumber": "A50285BI", "VendorId": 1027}'
                                      for name in ("ttyUSB0", "ttyUSB1")]) + "]}\n")
        self.assertEqual(len(lines[3].split("PortName")), 3)

    def test_a_status_is_reported_and_what_was_opened_closed(self):
        def refusing(peer: Peer) -> None:
            peer.answer_until(vexlo.SessionOpenIn)
            peer.answer(peer.read(), 4, "too many open: at most 64")
            peer.answer_all()

        server = self.serve(refusing)
        with self.assertRaises(vexlo.StatusError) as caught:
            with vexlo.Client("127.0.0.1", server.port, timeout=SECONDS) as client:
                client.browse()
        error = caught.exception
        self.assertEqual(str(error), "the server answered StartBrowseIn with status 4: too many "
                                     "open: at most 64")
        self.assertEqual((error.status_code, error.status_text, error.address, error.request),
                         (4, "too many open: at most 64", server.address, "StartBrowseIn"))
        server.thread.join(SECONDS)
        self.assertEqual(server.requests()[-2:], ["CloseIn", "CloseIn"])
        # The command: the same text, exit status 1.
        server = self.serve(refusing)
        done = run_cli(server.address)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (1, "", (
            "python -m vexlo browse: the server answered StartBrowseIn with status 4: too many "
            "open: at most 64\n")))

    def test_failures_name_what_failed_and_where(self):
        def closing(peer: Peer) -> None:
            peer.answer_until(vexlo.StartBrowseIn)
            peer.send(UPDATES[0])

        def silent(peer: Peer) -> None:
            peer.read()
            peer.connection.recv(1)  # until the client gives up and leaves

        nobody = free_port()
        cases = [
            (None, nobody, vexlo.ConnectError,
             f"cannot connect to 127.0.0.1:{nobody}: connection refused"),
            (closing, None, vexlo.ClosedError, "{} closed the connection during the browse"),
            (silent, None, vexlo.ClientTimeoutError,
             "{} sent no reply to ServiceCreateIn within 500 ms"),
        ]
        for script, port, kind, text in cases:
            with self.subTest(kind=kind.__name__):
                server = self.serve(script) if script else None
                address = server.address if server else f"127.0.0.1:{port}"
                with self.assertRaises(kind) as caught:
                    with vexlo.Client("127.0.0.1", server.port if server else port,
                                      timeout=0.5) as client:
                        for _ in client.watch():
                            pass
                self.assertIsInstance(caught.exception, vexlo.ClientError)
                self.assertEqual(str(caught.exception), text.format(address))
                self.assertEqual(caught.exception.address, address)
        done = run_cli(f"127.0.0.1:{nobody}")
        self.assertEqual((done.returncode, done.stderr), (2, (
            f"python -m vexlo browse: cannot connect to 127.0.0.1:{nobody}: connection refused\n")))


def openssl(*args: str) -> None:
    subprocess.run(["openssl", *args], check=True, capture_output=True, timeout=SECONDS)


@unittest.skipUnless(shutil.which("openssl"), "no openssl command")
class OverTls(unittest.TestCase):
    """Mutual TLS: a CA, a server certificate for 127.0.0.1 and a client certificate of it,
    and a second CA that the client trusts instead in the refused case."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.files = {name: os.path.join(cls.folder.name, name) for name in
                     ["ca.pem", "ca.key", "other.pem", "other.key", "server.pem", "server.key",
                      "client.pem", "client.key", "server.csr", "client.csr", "ext"]}
        f = cls.files
        for ca in ("ca", "other"):
            openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                    "-nodes", "-days", "2", "-subj", f"/CN=test {ca} CA", "-keyout",
                    f[f"{ca}.key"], "-out", f[f"{ca}.pem"])
        with open(f["ext"], "w") as out:
            out.write("subjectAltName = IP:127.0.0.1, DNS:localhost\n")
        for name in ("server", "client"):
            openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-subj", f"/CN=test {name}", "-keyout", f[f"{name}.key"], "-out",
                    f[f"{name}.csr"])
            openssl("x509", "-req", "-in", f[f"{name}.csr"], "-CA", f["ca.pem"], "-CAkey",
                    f["ca.key"], "-CAcreateserial", "-days", "2", "-out", f[f"{name}.pem"],
                    *(["-extfile", f["ext"]] if name == "server" else []))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def server_context(self) -> ssl.SSLContext:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.files["server.pem"], self.files["server.key"])
        context.load_verify_locations(self.files["ca.pem"])
        context.verify_mode = ssl.CERT_REQUIRED
        return context

    def client_context(self, ca: str = "ca.pem") -> ssl.SSLContext:
        context = ssl.create_default_context(cafile=self.files[ca])
        context.load_cert_chain(self.files["client.pem"], self.files["client.key"])
        return context

    def test_browse_with_a_client_certificate(self):
        subjects = []

        def serving(peer: Peer) -> None:
            subjects.append(peer.connection.getpeercert()["subject"])
            peer.answer_until(vexlo.StartBrowseIn)
            peer.send(UPDATES[0])
            peer.answer_all()

        server = ScriptedServer(serving, self.server_context())
        with server:
            with vexlo.Client("127.0.0.1", server.port, ssl_context=self.client_context(),
                              timeout=SECONDS) as client:
                self.assertEqual(client.browse(), UPDATES[0].ports)
        self.assertIsNone(server.error)
        self.assertEqual(subjects, [((("commonName", "test client"),),)])
        # The command, with its TLS options.
        server = ScriptedServer(serving, self.server_context())
        with server:
            done = run_cli("--json", "--ca", self.files["ca.pem"], "--cert",
                           self.files["client.pem"], "--key", self.files["client.key"],
                           server.address)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(done.stdout.count("PortName"), 2)

    def test_a_server_of_another_ca_is_refused(self):
        server = ScriptedServer(lambda peer: None, self.server_context())
        with server:
            with self.assertRaises(vexlo.TlsError) as caught:
                vexlo.Client("127.0.0.1", server.port, ssl_context=self.client_context("other.pem"),
                             timeout=SECONDS).open()
        # OpenSSL's words for the chain it could not verify follow in brackets.
        self.assertRegex(str(caught.exception), rf"^TLS with {server.address} failed: "
                         r"certificate verify failed \((self-signed certificate in certificate "
                         r"chain|unable to get local issuer certificate)\)$")
        self.assertIsInstance(server.error, ssl.SSLError)  # the server saw the refusal


class LiveServer:
    """vexlo-browsed on test trees of its own, told changes at once (--settle 50) and rescanning
    every second for what inotify does not see (an attribute rewritten); its log collected."""

    def __init__(self, test: unittest.TestCase, *extra: str) -> None:
        trees = tempfile.TemporaryDirectory()
        test.addCleanup(trees.cleanup)
        self.sysfs, dev = (os.path.join(trees.name, name) for name in ("sys", "dev"))
        os.makedirs(dev)
        browse_test.make_trees(self.sysfs, dev)
        self.usb = os.path.join(self.sysfs, "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2")
        self.process = subprocess.Popen(
            [SERVER, "--sysfs-root", self.sysfs, "--dev-root", dev, "--settle", "50",
             "--rescan", "1", *extra], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            text=True)
        test.addCleanup(self.stop)
        self.lines: "queue.Queue[str]" = queue.Queue()
        first = self.process.stdout.readline()
        threading.Thread(target=self._collect, daemon=True).start()
        self.port = int(re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)\n", first).group(1))

    def _collect(self) -> None:
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def stop(self) -> None:
        self.process.terminate()
        try:
            self.process.wait(timeout=SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=SECONDS)

    def wait_for(self, pattern: str) -> str:
        """The next log line that matches, within SECONDS."""
        deadline = time.monotonic() + SECONDS
        while (left := deadline - time.monotonic()) > 0:
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                break
            if re.search(pattern, line):
                return line
        raise AssertionError(f"no log line {pattern!r}")

    def rename_usb(self, product: str) -> None:
        with open(os.path.join(self.usb, "product"), "w") as out:
            out.write(product + "\n")

    def watch_three_changes(self, client: vexlo.Client) -> List[dict]:
        """Watches the first snapshot and two changes (a property, a port unplugged), then
        leaves the loop; each snapshot as {port name: its Product}."""
        seen = []
        for ports in client.watch():
            seen.append({p.properties["PortName"]: p.properties.get("Product") for p in ports})
            if len(seen) == 1:
                self.rename_usb("Renamed Cable")
            elif len(seen) == 2:
                shutil.rmtree(os.path.join(self.sysfs, "class/tty/ttyS2"))
            else:
                break
        return seen


@unittest.skipUnless(SERVER, "VEXLO_BROWSED names no vexlo-browsed")
class LiveWatch(unittest.TestCase):
    def test_watch_yields_each_change_and_its_browse_ends_with_the_loop(self):
        server = LiveServer(self, "--port", "0")
        with vexlo.Client("127.0.0.1", server.port, timeout=SECONDS) as client:
            seen = server.watch_three_changes(client)
            server.wait_for(r"^ports changed: -ttyS2, 1 browse told$")
            # The loop left stopped the browse: the next change tells nobody, though the
            # connection and its session stay open.
            server.rename_usb("USB Serial Cable")
            server.wait_for(r"^ports changed: ~ttyUSB0, 0 browses told$")
        server.wait_for(r"^connection 1 closed: the client left")
        self.assertEqual(seen, [
            {"ttyACM0": "Modem", "ttyS2": None, "ttyS10": None, "ttyUSB0": "USB Serial Cable"},
            {"ttyACM0": "Modem", "ttyS2": None, "ttyS10": None, "ttyUSB0": "Renamed Cable"},
            {"ttyACM0": "Modem", "ttyS10": None, "ttyUSB0": "Renamed Cable"}])


@unittest.skipUnless(SERVER and shutil.which("openssl"), "no vexlo-browsed or no openssl")
class LiveOverTls(unittest.TestCase):
    """vexlo-browsed itself with mutual TLS: a watch told the changes, a client without a
    certificate refused, and one that trusts another CA refusing the server."""

    def test_watch_over_tls(self):
        OverTls.setUpClass()
        self.addCleanup(OverTls.tearDownClass)
        files = OverTls.files
        os.chmod(files["server.key"], 0o600)
        server = LiveServer(self, "--listen", "127.0.0.1:0", "--tls-cert", files["server.pem"],
                            "--tls-key", files["server.key"], "--client-ca", files["ca.pem"])
        context = ssl.create_default_context(cafile=files["ca.pem"])
        context.load_cert_chain(files["client.pem"], files["client.key"])
        with vexlo.Client("127.0.0.1", server.port, ssl_context=context,
                          timeout=SECONDS) as client:
            seen = server.watch_three_changes(client)
        self.assertEqual(seen[1]["ttyUSB0"], "Renamed Cable")
        self.assertEqual(sorted(seen[2]), ["ttyACM0", "ttyS10", "ttyUSB0"])
        server.wait_for(r"accepted from 127\.0\.0\.1:\d+, client /CN=test client$")
        refused = ssl.create_default_context(cafile=files["ca.pem"])  # no client certificate
        with self.assertRaises(vexlo.TlsError) as caught:
            with vexlo.Client("127.0.0.1", server.port, ssl_context=refused,
                              timeout=SECONDS) as client:
                client.browse()
        self.assertTrue(str(caught.exception).startswith(
            f"TLS with 127.0.0.1:{server.port} failed: "), caught.exception)
        other = ssl.create_default_context(cafile=files["other.pem"])
        other.load_cert_chain(files["client.pem"], files["client.key"])
        with self.assertRaises(vexlo.TlsError) as caught:
            vexlo.Client("127.0.0.1", server.port, ssl_context=other, timeout=SECONDS).open()
        self.assertRegex(str(caught.exception), rf"^TLS with 127\.0\.0\.1:{server.port} failed: "
                         r"certificate verify failed \(")
        server.wait_for(r"refused from 127\.0\.0\.1:\d+: TLS handshake failed")


if __name__ == "__main__":
    unittest.main()
