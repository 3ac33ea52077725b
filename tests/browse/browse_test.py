#!/usr/bin/env python3
"""browse_server and browse_client as processes over 127.0.0.1.

    browse_test.py CASE --server PATH --client PATH [--wrapper PATH]

CASE is one of exchange, robustness, ports, signals (Linux) and registry (the Windows
server under Wine: --wrapper names the build's wine-run.sh). Every wait is bounded, and every
process started here is ended here.
"""

import argparse
import json
import os
import queue
import re
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

CLIENT_SECONDS = 30  # under Wine the server's first reply takes a moment
LINE_SECONDS = 30  # the server's first line: Wine starts in a few seconds
IDLE_SECONDS = 3


class Server:
    """One browse_server; its output lines are collected as they come."""

    def __init__(self, args, *extra):
        command = ([args.wrapper] if args.wrapper else []) + [args.server, "--port", "0",
                                                             "--idle-timeout", str(IDLE_SECONDS),
                                                             *extra]
        self.under_wine = bool(args.wrapper)
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._collect, daemon=True).start()
        first = self.next_line(LINE_SECONDS)
        match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)", first or "")
        if not match:
            self.stop()
            raise AssertionError(f"the server's first line: {first!r}")
        self.port = int(match.group(1))
        self.connections = 0  # the server numbers its connections from 1 in order

    def connect(self):
        """A socket of ours and the server's number for it."""
        peer = socket.create_connection(("127.0.0.1", self.port), timeout=IDLE_SECONDS + 10)
        self.connections += 1
        return peer, self.connections

    def _collect(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\r\n"))  # CR LF under Wine
        self.lines.put(None)

    def next_line(self, seconds):
        try:
            line = self.lines.get(timeout=seconds)
        except queue.Empty:
            return None
        if line is not None:
            self.seen.append(line)
        return line

    def wait_for(self, pattern, seconds=IDLE_SECONDS + 10):
        """The next line that matches `pattern`, read within `seconds`."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            line = self.next_line(left)
            if line is None:
                break
            if re.search(pattern, line):
                return line
        raise AssertionError(f"no line like {pattern!r}; the server said {self.seen}")

    def stop_cleanly(self):
        """Stops the server with SIGTERM: exit code 0 on Linux; under Wine the signal ends the
        process without its handler, and it is enough that it ended."""
        code = self.stop()
        assert code == 0 or (self.under_wine and code is not None), f"exit code {code}"

    def stop(self, signum=signal.SIGTERM):
        """Ends the server; its exit code, or None when it had to be killed."""
        if self.process.poll() is None:
            self.process.send_signal(signum)
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
            return None
        finally:
            self.process.stdout.close()


def run_client(args, port):
    done = subprocess.run([args.client, "--port", str(port)], capture_output=True, text=True,
                          timeout=CLIENT_SECONDS)
    return done.returncode, done.stdout, done.stderr


def replies(output):
    """The client's output as (root name, {member: value}, tree text) per reply."""
    result = []
    for block in output.strip("\n").split("\n\n"):
        lines = block.splitlines()
        name = re.fullmatch(r'CompositeType "(\w+)"', lines[0]).group(1)
        members = {}
        for line in lines[1:]:
            member = re.fullmatch(r'  ScalarType<([\w:]+(?: int)?)> "(\w+)" = (.*)', line)
            if member:
                members[member.group(2)] = json.loads(member.group(3))
        result.append((name, members, block))
    return result


EXPECTED_ROOTS = ["ServerStatusOut", "SessionStatusOut", "BrowseStatusOut", "BrowseResponseOut",
                  "BrowseStatusOut", "SessionStatusOut"]


def check_exchange(args, server):
    """One client exchange; the replies it printed."""
    code, output, errors = run_client(args, server.port)
    server.connections += 1
    assert code == 0, f"client exit {code}: {errors}\n{output}"
    got = replies(output)
    assert [name for name, _, _ in got] == EXPECTED_ROOTS, output
    for name, members, _ in got:
        assert members.get("StatusCode", 0) == 0, output
        session = 0 if name == "ServerStatusOut" else 1  # a service reply names no session
        assert members["ServiceId"] == 1 and members["SessionId"] == session, output
    return got


def ports(response_block):
    """The property bags of a BrowseResponseOut's tree text: {key: (kind, value)} per port."""
    result = []
    lines = iter(response_block.splitlines())
    for line in lines:
        keys = re.fullmatch(r'\s+keys: SequenceType<std::wstring> "keys" = (.*)', line)
        if not keys:
            continue
        bag = {}
        for key in json.loads(keys.group(1)):
            value = None
            while not value:  # past the values node and the key's AnyTypeServiceType
                value = re.fullmatch(r'\s+ScalarType<(.+)> "" = (.*)', next(lines))
            kind, text = value.groups()
            bag[key] = (kind, json.loads(text))
        result.append(bag)
    return result


def port(name, number, device_class, description, manufacturer=None):
    bag = {"PortName": ("std::wstring", name), "PortNumber": ("unsigned int", number),
           "DeviceClass": ("std::wstring", device_class),
           "Description": ("std::wstring", description)}
    if manufacturer is not None:
        bag["Manufacturer"] = ("std::wstring", manufacturer)
    return bag


def case_exchange(args):
    """One exchange, then several clients at once, each with identifiers of its own."""
    server = Server(args)
    try:
        first = check_exchange(args, server)
        clients = [subprocess.Popen([args.client, "--port", str(server.port)],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                   for _ in range(4)]
        server.connections += len(clients)
        for client in clients:
            try:
                output, errors = client.communicate(timeout=CLIENT_SECONDS)
            finally:
                client.kill()
                client.wait(timeout=10)
            assert client.returncode == 0, errors
            assert [block for _, _, block in replies(output)] == [b for _, _, b in first]
    finally:
        server.stop_cleanly()


def send_and_expect_close(server, data, reason):
    """Sends `data` and waits for the server to close the connection for `reason`."""
    peer, number = server.connect()
    with peer:
        if data:
            peer.sendall(data)
        line = server.wait_for(rf"connection {number} closed: ")
        assert re.search(reason, line), f"closed for another reason: {line}"
        try:
            assert peer.recv(1) == b"", "the server answered"
        except ConnectionResetError:
            pass


def case_robustness(args):
    """Each bad client has its connection closed, and the next client is served."""
    server = Server(args)
    try:
        cases = [
            ("garbage frame", struct.pack(">I", 10) + b"not a tree", r"no request"),
            ("empty frame", struct.pack(">I", 0), r"no request"),
            ("one byte past 16 MiB", struct.pack(">I", 16 * 1024 * 1024 + 1), r"past the limit"),
            ("the largest length", b"\xff\xff\xff\xff", r"past the limit"),
            ("silent", b"", r"silent for"),
            ("silent within a header", b"\x00\x00", r"silent for"),
            ("silent within a body", struct.pack(">I", 100) + b"VXTB", r"silent for"),
        ]
        for what, data, reason in cases:
            print(f"-- {what}")
            send_and_expect_close(server, data, reason)
            check_exchange(args, server)

        print("-- leaves within a frame")
        peer, number = server.connect()
        with peer:
            peer.sendall(struct.pack(">I", 100) + b"VXTB")
        server.wait_for(rf"connection {number} closed: the client left within a frame")
        check_exchange(args, server)

        print("-- a silent client does not hold up others")
        peer, number = server.connect()
        with peer:
            server.wait_for(rf"connection {number} opened")
            started = time.monotonic()
            check_exchange(args, server)
            assert time.monotonic() - started < IDLE_SECONDS, "the exchange waited for the silent one"
        assert server.process.poll() is None
    finally:
        server.stop_cleanly()


def make_sysfs(root):
    """A made-up sysfs tree: two platform ports, a USB adapter with a manufacturer, a USB modem
    without one, and two terminals without a device."""
    def folder(path):
        os.makedirs(os.path.join(root, path), exist_ok=True)
        return os.path.join(root, path)

    def link(path, target):
        os.symlink(os.path.relpath(os.path.join(root, target),
                                   os.path.dirname(os.path.join(root, path))),
                   os.path.join(root, path))

    def attribute(path, text):
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write(text)

    for driver in ["bus/pnp/drivers/serial", "bus/usb-serial/drivers/ftdi_sio",
                   "bus/usb/drivers/cdc_acm"]:
        folder(driver)
    devices = {"ttyS2": ("devices/pnp0/00:02", "bus/pnp/drivers/serial"),
               "ttyS10": ("devices/pnp0/00:0a", "bus/pnp/drivers/serial"),
               "ttyUSB0": ("devices/usb1/1-1/1-1:1.0/ttyUSB0", "bus/usb-serial/drivers/ftdi_sio"),
               "ttyACM0": ("devices/usb1/1-2/1-2:1.0", "bus/usb/drivers/cdc_acm")}
    for name, (device, driver) in devices.items():
        folder(device)
        link(f"{device}/driver", driver)
        folder(f"class/tty/{name}")
        link(f"class/tty/{name}/device", device)
    for usb in ["devices/usb1/1-1", "devices/usb1/1-2"]:
        attribute(f"{usb}/idVendor", "0403\n")
    attribute("devices/usb1/1-1/manufacturer", "Caf\u00e9 Ports\n")
    folder("class/tty/tty0")
    folder("class/tty/console")


def browse_ports(args, *server_args):
    server = Server(args, *server_args)
    try:
        got = check_exchange(args, server)
    finally:
        server.stop_cleanly()
    return ports(got[3][2])


def case_ports(args):
    """The ports of a made-up sysfs tree, in order; an empty tree gives none."""
    with tempfile.TemporaryDirectory() as root:
        make_sysfs(root)
        got = browse_ports(args, "--sysfs-root", root)
    expected = [port("ttyACM0", 0, "acm", "cdc_acm"), port("ttyS2", 2, "serial", "serial"),
                port("ttyS10", 10, "serial", "serial"),
                port("ttyUSB0", 0, "usb-serial", "ftdi_sio", "Caf\u00e9 Ports")]
    assert got == expected, f"{got}\n!=\n{expected}"
    with tempfile.TemporaryDirectory() as root:
        assert browse_ports(args, "--sysfs-root", root) == []


def case_signals(args):
    """SIGINT and SIGTERM stop the server, a connected client or not, with exit code 0."""
    for signum in [signal.SIGINT, signal.SIGTERM]:
        print(f"-- {signum.name}")
        server = Server(args)
        try:
            peer, number = server.connect()
            with peer:
                server.wait_for(rf"connection {number} opened")
                server.process.send_signal(signum)
                server.wait_for(rf"stopping on signal {int(signum)}")
                server.wait_for(rf"connection {number} closed: the server stops")
                assert server.process.wait(timeout=10) == 0
        finally:
            server.stop()


REGISTRY_KEY = r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM"
REGISTRY_PORTS = {r"\Device\Serial7": "COM27", r"\Device\USBSER003": "COM31",
                  r"\Device\VCP0": "COM4"}


def wine_reg(args, *words):
    subprocess.run([args.wrapper, "reg", *words], check=True, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def case_registry(args):
    """The Windows server under Wine answers the Linux client with the registry's ports."""
    assert args.wrapper, "registry needs --wrapper (the build's wine-run.sh)"
    for value, name in REGISTRY_PORTS.items():
        wine_reg(args, "add", REGISTRY_KEY, "/v", value, "/t", "REG_SZ", "/d", name, "/f")
    try:
        got = browse_ports(args)
    finally:
        for value in REGISTRY_PORTS:
            wine_reg(args, "delete", REGISTRY_KEY, "/v", value, "/f")
    names = [bag["PortName"][1] for bag in got]
    assert names == sorted(names, key=lambda n: (n.rstrip("0123456789"), int(n[3:]))), names
    ours = [bag for bag in got if bag["PortName"][1] in REGISTRY_PORTS.values()]
    assert ours == [port("COM4", 4, "usb-serial", "VCP"), port("COM27", 27, "serial", "Serial"),
                    port("COM31", 31, "acm", "USBSER")], ours


CASES = {"exchange": case_exchange, "robustness": case_robustness, "ports": case_ports,
         "signals": case_signals, "registry": case_registry}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=CASES)
    parser.add_argument("--server", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--wrapper", help="runs the server, e.g. a Windows build's wine-run.sh")
    args = parser.parse_args()
    CASES[args.case](args)
    print(f"{args.case}: ok")


if __name__ == "__main__":
    sys.exit(main())
