#!/usr/bin/env python3
"""vexlo-browsed and browse_client as processes over 127.0.0.1.

    browse_test.py CASE --server PATH --client PATH [--wrapper PATH]

CASE is one of exchange, robustness, log, slots, flood, messages, deadlines, identifiers, ports,
signals, updates, unread, netlink (Linux) and registry, registry-updates (the Windows server under
Wine: --wrapper names the build's wine-run.sh). netlink runs itself again in a private network
namespace and exits with 77 (skipped) where that is not permitted.
Every wait and loop is bounded, and every process started here is ended here.
"""

import argparse
import json
import os
import queue
import re
import select
import shutil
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
LOG_CONNECTIONS = 3000
SLOT_IDLE_SECONDS = 30  # longer than any set of clients takes to connect, under Wine too
DEADLINE_IDLE_SECONDS = 2
FRAME_SECONDS = 6
REPEATS = 1000


class Server:
    """One vexlo-browsed; its output lines are collected as they come, or, with
    read_log=False, only the first until resume_log or close_log."""

    def __init__(self, args, *extra, idle=IDLE_SECONDS, read_log=True):
        # --port is the port of the default addresses: not given with addresses of their own.
        port = [] if {"--listen", "--config"} & set(extra) else ["--port", "0"]
        command = ([args.wrapper] if args.wrapper else []) + [args.server, *port,
                                                             "--idle-timeout", str(idle), *extra]
        self.under_wine = bool(args.wrapper)
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.seen = []
        self.closed = set()  # the connections the server said it closed
        self.reading = threading.Event()
        if read_log:
            self.reading.set()
        threading.Thread(target=self._collect, daemon=True).start()
        first = self.next_line(LINE_SECONDS)
        match = re.fullmatch(r"listening on (?:127\.0\.0\.1|0\.0\.0\.0):(\d+)", first or "")
        if not match:
            self.stop()
            raise AssertionError(f"the server's first line: {first!r}")
        self.port = int(match.group(1))
        self.connections = 0  # the server numbers its connections from 1 in order

    def connect(self, buffer_bytes=None):
        """A socket of ours and the server's number for it; `buffer_bytes` makes its buffers
        small, so that they fill soon."""
        peer = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if buffer_bytes:
            for option in [socket.SO_RCVBUF, socket.SO_SNDBUF]:
                peer.setsockopt(socket.SOL_SOCKET, option, buffer_bytes)
        peer.settimeout(IDLE_SECONDS + 10)
        try:
            peer.connect(("127.0.0.1", self.port))
        except OSError:
            peer.close()
            raise
        self.connections += 1
        return peer, self.connections

    def _collect(self):
        self.lines.put(self.process.stdout.readline().rstrip("\r\n"))  # CR LF under Wine
        self.reading.wait()
        try:
            for line in self.process.stdout:
                self.lines.put(line.rstrip("\r\n"))
        except ValueError:
            pass  # we closed our end (close_log, stop) before reading on
        self.lines.put(None)

    def resume_log(self):
        self.reading.set()

    def close_log(self):
        """Closes our end of the server's stdout, as a reader that went away would."""
        self.process.stdout.close()
        self.reading.set()

    def next_line(self, seconds):
        try:
            line = self.lines.get(timeout=seconds)
        except queue.Empty:
            return None
        if line is not None:
            self.seen.append(line)
            closed = re.match(r"connection (\d+) closed", line)
            if closed:
                self.closed.add(int(closed.group(1)))
        return line

    def wait_closed(self, numbers, seconds=IDLE_SECONDS + 10):
        """Waits until the server said it closed each of `numbers`."""
        deadline = time.monotonic() + seconds
        while not set(numbers) <= self.closed and (left := deadline - time.monotonic()) > 0:
            if self.next_line(left) is None:
                break
        assert set(numbers) <= self.closed, f"still open: {sorted(set(numbers) - self.closed)}"

    def wait_for(self, pattern, seconds=IDLE_SECONDS + 10):
        """The next line that matches `pattern`, read within `seconds`."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            line = self.next_line(left)
            if line is None:
                break
            if re.search(pattern, line):
                return line
        raise AssertionError(f"no line like {pattern!r}; the server's last lines: {self.seen[-20:]}")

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
            self.reading.set()  # a collector still waiting ends on the closed pipe
            self.process.stdout.close()


def run_client(args, port, *extra, seconds=CLIENT_SECONDS):
    done = subprocess.run([args.client, "--port", str(port), *extra], capture_output=True,
                          text=True, timeout=seconds)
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


# The replies of one exchange, and the session each names: the service's own replies, to its
# creation and to its close, name none.
EXPECTED_REPLIES = [("ServerStatusOut", 0), ("SessionStatusOut", 1), ("BrowseStatusOut", 1),
                    ("BrowseResponseOut", 1), ("BrowseStatusOut", 1), ("SessionStatusOut", 1),
                    ("SessionStatusOut", 0)]


def check_replies(output, repeats=1):
    """The replies of `repeats` exchanges on one connection, all successful, the n-th with
    service, session and browse n: identifiers are issued once and never again."""
    got = replies(output)
    assert len(got) == repeats * len(EXPECTED_REPLIES), f"{len(got)} replies"
    for index, (name, members, block) in enumerate(got):
        number = index // len(EXPECTED_REPLIES) + 1
        expected_name, session = EXPECTED_REPLIES[index % len(EXPECTED_REPLIES)]
        assert name == expected_name, f"reply {index}: {block}"
        assert members.get("StatusCode", 0) == 0, f"reply {index}: {block}"
        assert members["ServiceId"] == number, f"reply {index}: {block}"
        assert members["SessionId"] == (number if session else 0), f"reply {index}: {block}"
        assert members.get("BrowseId", number) == number, f"reply {index}: {block}"
    return got


def check_exchange(args, server):
    """One client exchange; the replies it printed."""
    code, output, errors = run_client(args, server.port)
    server.connections += 1
    assert code == 0, f"client exit {code}: {errors}\n{output}"
    return check_replies(output)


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


def windows_port(name, number, device_class, driver):
    """The record the registry alone gives a Windows port."""
    return record(PortName=name, PortNumber=number, SystemLocation="\\\\.\\" + name,
                  DeviceClass=device_class, Description=driver, Driver=driver)


def record(**properties):
    """A port record of the properties given: numbers as unsigned int, texts as wide text."""
    return {key: ("unsigned int" if isinstance(value, int) else "std::wstring", value)
            for key, value in properties.items()}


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
            ("silent", b"", r"silent for \d+ s \(--idle-timeout\)$"),
            ("silent within a header", b"\x00\x00", r"silent for .*\(--idle-timeout\) within"),
            ("silent within a body", struct.pack(">I", 100) + b"VXTB", r"--idle-timeout.*within"),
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


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def text(value):
    data = value.encode("utf-8")
    return varint(len(data)) + data


def request_frame(root, *members):
    """The frame of a request tree (the binary wire form, docs/wire-format.md): a composite
    `root` of unsigned numbers and texts, as (wire name, value) pairs."""
    body = b"VXTB\x01\x01" + text(root) + varint(len(members))
    for name, value in members:
        if isinstance(value, int):
            body += b"\x02" + text(name) + varint(value)
        else:
            body += b"\x05" + text(name) + text(value)
    return struct.pack(">I", len(body)) + body


# A request every connection may send at any time: the reply says "unknown service 0".
STOP_NOTHING = request_frame("StopBrowseIn", ("ServiceId", 0), ("SessionId", 0), ("BrowseId", 0))


def receive_exactly(peer, count):
    data = b""
    while len(data) < count:
        piece = peer.recv(count - len(data))
        if not piece:
            raise ConnectionError("the server closed the connection")
        data += piece
    return data


def receive_root(peer):
    """The root's name of the next reply frame."""
    (length,) = struct.unpack(">I", receive_exactly(peer, 4))
    body = receive_exactly(peer, length)
    assert body[:6] == b"VXTB\x01\x01", body[:16]
    size = body[6]  # our reply names are shorter than 128 bytes: a one-byte varint
    return body[7:7 + size].decode("utf-8")


class Reader:
    """Reads the binary wire form of a reply (docs/wire-format.md) into nested tuples:
    (kind tag, name, value), a composite's value its children, a dictionary's (keys, values)."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def byte(self):
        self.at += 1
        return self.data[self.at - 1]

    def varint(self):
        value, shift = 0, 0
        while True:
            byte = self.byte()
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value

    def text(self):
        size = self.varint()
        self.at += size
        return self.data[self.at - size:self.at].decode("utf-8")

    def node(self):
        tag = self.byte()
        return self.body(tag, self.text())

    def body(self, tag, name):
        if tag == 1:
            return (tag, name, [self.node() for _ in range(self.varint())])
        if tag in (2, 3):
            return (tag, name, self.varint())
        if tag == 4:
            return (tag, name, bool(self.byte()))
        if tag == 5:
            return (tag, name, self.text())
        if tag == 6:
            return (tag, name, [self.varint() for _ in range(self.varint())])
        if tag == 7:
            return (tag, name, [self.text() for _ in range(self.varint())])
        if tag == 8:
            return (tag, name, self.node() if self.byte() else None)
        if tag == 9:
            return (tag, name, [self.body(8, self.text()) for _ in range(self.varint())])
        if tag == 10:
            parts = self.byte()
            keys = self.node() if parts & 1 else None
            return (tag, name, (keys, self.node() if parts & 2 else None))
        if tag == 11:
            if self.byte():
                self.text()
            return (tag, name, [self.body(1, self.text()) for _ in range(self.varint())])
        raise AssertionError(f"tag {tag}")


def receive_reply(peer):
    """The next reply: (root name, {scalar member: value}, [port property bags])."""
    (length,) = struct.unpack(">I", receive_exactly(peer, 4))
    body = receive_exactly(peer, length)
    assert body[:5] == b"VXTB\x01", body[:16]
    _, name, children = Reader(body[5:]).node()
    members = {child[1]: child[2] for child in children if child[0] in (2, 5)}
    bags = []
    for child in children:
        if child[0] == 11:  # the port collection: each record's first child is its bag
            for _, _, record in child[2]:
                keys, values = record[0][2]
                bags.append({key: wrapped[2][2] for key, wrapped in zip(keys[2], values[2])})
    return name, members, bags


def open_browse(server, seconds=1):
    """A connection of ours with one browse open; the socket, its number, the browse's
    identifiers and the ports of its first response."""
    peer, number = server.connect()
    peer.sendall(request_frame("ServiceCreateIn", ("ServiceId", 0),
                               ("ServiceSpecification", "<service/>")))
    name, status, _ = receive_reply(peer)
    assert name == "ServerStatusOut", name
    service = status["ServiceId"]
    peer.sendall(request_frame("SessionOpenIn", ("ServiceId", service), ("SessionId", 0),
                               ("SessionConfiguration", "<session/>")))
    name, status, _ = receive_reply(peer)
    assert name == "SessionStatusOut" and status["StatusCode"] == 0, status
    session = status["SessionId"]
    peer.sendall(request_frame("StartBrowseIn", ("ServiceId", service), ("SessionId", session),
                               ("BrowseId", 0), ("BrowseParameters", "<browse/>")))
    name, status, _ = receive_reply(peer)
    assert name == "BrowseStatusOut" and status["BrowseStatus"] == "started", status
    ids = (service, session, status["BrowseId"])
    return peer, number, ids, expect_update(peer, ids, seconds)


def expect_update(peer, ids, seconds):
    """The ports of the BrowseResponseOut of browse `ids` that comes within `seconds`."""
    peer.settimeout(seconds)
    try:
        name, members, bags = receive_reply(peer)
    finally:
        peer.settimeout(IDLE_SECONDS + 10)
    assert name == "BrowseResponseOut", (name, members)
    got = (members["ServiceId"], members["SessionId"], members["BrowseId"])
    assert got == ids, f"a response for {got}, not {ids}"
    return bags


def expect_nothing(peer, seconds):
    """Nothing arrives for `seconds`, and the connection stays open."""
    ready = select.select([peer], [], [], seconds)[0]
    assert not ready, f"something arrived: {peer.recv(4096)[:64]!r}"


def case_log(args):
    """A log nobody reads never holds the server up, and a reader that went away never ends it."""
    print("-- thousands of connections with the log unread")
    server = Server(args, read_log=False)
    try:
        for _ in range(LOG_CONNECTIONS):  # about two lines each, well past a pipe's buffer
            peer, _ = server.connect()
            peer.close()
        check_exchange(args, server)
        server.resume_log()
        server.wait_for(r"^\d+ log lines dropped$", seconds=60)
        check_exchange(args, server)  # and its lines are written again
        server.wait_for(rf"connection {server.connections} closed: the client left")
    finally:
        server.stop_cleanly()

    print("-- the log's reader went away")
    server = Server(args, read_log=False)
    try:
        server.close_log()
        for _ in range(20):
            peer, _ = server.connect()
            peer.close()
        check_exchange(args, server)
        assert server.process.poll() is None, f"the server ended: {server.process.returncode}"
    finally:
        server.stop_cleanly()


class Clients:
    """Connections of ours that a thread drives in rounds, each round `step(peer)` for every
    one still open, until stop; a connection the server closed drops out."""

    def __init__(self, server, count, first, step, pause):
        self.peers = {}
        for _ in range(count):
            peer, number = server.connect()
            self.peers[number] = peer
            first(peer)
        self.numbers = set(self.peers)
        self.rounds = 0
        self.step, self.pause = step, pause
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        deadline = time.monotonic() + 120
        while not self.done.wait(self.pause) and time.monotonic() < deadline:
            for number, peer in list(self.peers.items()):
                try:
                    self.step(peer)
                except OSError:
                    del self.peers[number]
            self.rounds += 1

    def stop(self):
        self.done.set()
        self.thread.join(timeout=30)
        for peer in self.peers.values():
            peer.close()


def ask_nothing(peer):
    peer.sendall(STOP_NOTHING)
    assert receive_root(peer) == "BrowseStatusOut"


def good_client_takes_a_slot(server, holders, why):
    """With every slot taken, a good client still completes its exchange: it takes the slot of
    one of `holders`, and the log says so."""
    good = server.connections + 1
    check_exchange(server.args, server)
    line = server.wait_for(rf"closed: its slot given to connection {good}: ")
    evicted = int(re.search(r"connection (\d+) closed", line).group(1))
    assert evicted in holders, f"{line}; holders {sorted(holders)}"
    assert re.search(why, line), line


def case_slots(args):
    """Thirty-two clients that are silent, slow or trickle a frame never lock a good one out."""
    server = Server(args, idle=SLOT_IDLE_SECONDS)
    server.args = args
    sets = [
        ("32 silent", lambda peer: None, lambda peer: None, r"it completed no request in \d+ s"),
        ("32 asking every 2 s", ask_nothing, ask_nothing, r"its last request completed \d+ s ago"),
        ("32 trickling a frame", lambda peer: peer.sendall(struct.pack(">I", 1000)),
         lambda peer: peer.sendall(b"\x00"), r"it completed no request"),
    ]
    try:
        for what, first, step, why in sets:
            print(f"-- {what}")
            clients = Clients(server, 32, first, step, 2)
            try:
                server.wait_for(rf"connection {max(clients.numbers)} opened")
                good_client_takes_a_slot(server, clients.numbers, why)
            finally:
                clients.stop()
            server.wait_closed(clients.numbers)  # the next set starts with every slot free
        assert server.process.poll() is None
    finally:
        server.stop_cleanly()


def case_flood(args):
    """Idle connections opened forty at a time between the requests of a working client take
    each other's slots, never the working client's: it is answered every time."""
    server = Server(args, idle=SLOT_IDLE_SECONDS)
    idle = []
    try:
        working, number = server.connect()
        with working:
            ask_nothing(working)
            for _ in range(5):
                for _ in range(40):
                    idle.append(server.connect()[0])
                ask_nothing(working)
            server.wait_for(rf"connection {server.connections} opened")
            evicted = [line for line in server.seen if "its slot given to" in line]
            assert len(evicted) == len(idle) + 1 - 32, evicted[-3:]
            assert all("it completed no request" in line for line in evicted), evicted[-3:]
            assert number not in server.closed, server.seen[-20:]
    finally:
        for peer in idle:
            peer.close()
        server.stop_cleanly()


def case_messages(args):
    """Refusals say what failed, where, and what to do."""
    with socket.socket() as held, tempfile.TemporaryDirectory() as empty:
        held.bind(("127.0.0.1", 0))  # bound, never listening: a connection is refused
        free = held.getsockname()[1]
        server = Server(args)
        try:
            cases = [  # (program, arguments, exit code, stderr)
                (args.server, ["--port", str(server.port)], 1,
                 rf"vexlo-browsed: cannot listen on 127\.0\.0\.1:{server.port}: address already "
                 r"in use \(--port 0 picks a free port\)"),
                (args.server, ["--port", "0", "--idle-timeout", "abc"], 2,
                 r'vexlo-browsed: bad --idle-timeout "abc": a whole number of seconds, 1 to 86400'),
                (args.server, ["--port", "0", "--settle", "1e3"], 2,
                 r'vexlo-browsed: bad --settle "1e3": a whole number of milliseconds, 0 to 60000'),
                (args.server, ["--port", "70000"], 2,
                 r'vexlo-browsed: bad --port "70000": a port number, 0 to 65535'),
                (args.server, ["--port", "0", "--sysfs-root", os.path.join(empty, "none")], 2,
                 r'vexlo-browsed: bad --sysfs-root "[^"]*none": no such folder'),
                (args.server, ["--port", "0", "--dev-root", os.path.join(empty, "none")], 2,
                 r'vexlo-browsed: bad --dev-root "[^"]*none": no such folder'),
                (args.client, ["--port", str(server.port), "--repeat", "0"], 2,
                 r'browse_client: bad --repeat "0": a number of exchanges, 1 to 1000000'),
                (args.client, ["--port", str(free)], 2,
                 rf"browse_client: cannot connect to 127\.0\.0\.1:{free}: Connection refused "
                 r"\(is vexlo-browsed running there, on that --port\?\)"),
            ]
            for program, arguments, code, stderr in cases:
                done = subprocess.run([program, *arguments], capture_output=True, text=True,
                                      timeout=CLIENT_SECONDS, stdin=subprocess.DEVNULL)
                assert done.returncode == code, (arguments, done.returncode, done.stderr)
                assert re.fullmatch(stderr + r"\n", done.stderr), (arguments, done.stderr)
        finally:
            server.stop_cleanly()


def case_deadlines(args):
    """--idle-timeout bounds a silence, --frame-timeout one whole frame, and the log says
    which ended a connection."""
    command = ([args.wrapper] if args.wrapper else []) + [args.server, "--help"]
    usage = subprocess.run(command, capture_output=True, text=True, timeout=LINE_SECONDS)
    assert usage.returncode == 0 and all(flag in usage.stdout for flag in
                                         ["--idle-timeout", "--frame-timeout"]), usage
    server = Server(args, "--frame-timeout", str(FRAME_SECONDS), idle=DEADLINE_IDLE_SECONDS)
    try:
        print("-- a large frame sent steadily for longer than the idle deadline")
        frame = request_frame("ServiceCreateIn", ("ServiceId", 0),
                              ("ServiceSpecification", "<service>" + "x" * 200_000 + "</service>"))
        pieces = 16  # one every 0.25 s, about 4 s in all
        size = -(-len(frame) // pieces)
        peer, number = server.connect()
        with peer:
            for start in range(0, len(frame), size):
                peer.sendall(frame[start:start + size])
                time.sleep(0.25)
            assert receive_root(peer) == "ServerStatusOut"

        print("-- a frame trickled, a byte every half second")
        peer, number = server.connect()
        with peer:
            peer.sendall(struct.pack(">I", 1000))
            deadline = time.monotonic() + FRAME_SECONDS + 20
            closed = None
            while time.monotonic() < deadline and closed is None:
                try:
                    peer.sendall(b"\x00")
                except OSError:
                    break
                time.sleep(0.5)
                while (line := server.next_line(0)) is not None:
                    if re.search(rf"connection {number} closed", line):
                        closed = line
            closed = closed or server.wait_for(rf"connection {number} closed")
            assert closed.endswith(f"a frame not complete after {FRAME_SECONDS} s "
                                   "(--frame-timeout)"), closed

        print("-- replies not taken")
        peer, number = server.connect(buffer_bytes=4096)
        with peer:
            peer.setblocking(False)
            pending = b""
            # Some 30 000 requests fill the buffers between us (a few seconds, under Wine too).
            deadline = time.monotonic() + 90
            while time.monotonic() < deadline:  # until the server stops reading, between frames
                if not select.select([], [peer], [], 0.5)[1]:
                    if not pending:
                        break
                    continue
                try:
                    pending = pending[peer.send(pending or STOP_NOTHING):]
                except OSError:
                    break  # the server closed it already
            line = server.wait_for(rf"connection {number} closed", seconds=30)
            assert line.endswith(f"its replies not taken for {DEADLINE_IDLE_SECONDS} s "
                                 "(--idle-timeout)"), line
        check_exchange(args, server)
    finally:
        server.stop_cleanly()


def case_identifiers(args):
    """One connection repeats the exchange a thousand times: each closes its service, and no
    identifier is issued twice."""
    with tempfile.TemporaryDirectory() as root:  # no ports: short replies
        server = Server(args, *([] if args.wrapper else ["--sysfs-root", root]))
        try:
            code, output, errors = run_client(args, server.port, "--repeat", str(REPEATS),
                                              seconds=120)
            assert code == 0, f"client exit {code}: {errors}\n{output[-2000:]}"
            check_replies(output, REPEATS)
        finally:
            server.stop_cleanly()


def tree_folder(root, path):
    os.makedirs(os.path.join(root, path), exist_ok=True)


def tree_link(root, path, target):
    """A relative symbolic link at `path` to `target`, both within `root`, as sysfs has them."""
    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
    at = os.path.join(root, path)
    os.symlink(os.path.relpath(os.path.join(root, target), os.path.dirname(at)), at)


def tree_attribute(root, path, data):
    with open(os.path.join(root, path), "wb") as out:
        out.write(data)


def tree_device(root, path, subsystem, driver=None):
    tree_folder(root, path)
    tree_link(root, f"{path}/subsystem", f"bus/{subsystem}")
    if driver:
        tree_folder(root, f"bus/{subsystem}/drivers/{driver}")
        tree_link(root, f"{path}/driver", f"bus/{subsystem}/drivers/{driver}")


def make_trees(sysfs, dev):
    """A sysfs tree and a dev tree laid out as Linux lays them: a plain 8250 port (older layout,
    the tty's device is the hardware), a PNP port behind serial-base port and ctrl devices
    (newer layout), a USB adapter (interface 0 of a device with its strings, ids and a by-id
    link; a manufacturer that is no UTF-8), a CDC ACM modem (the tty's device is the
    interface), two terminals without a device and a port whose device vanished."""
    def folder(path):
        tree_folder(sysfs, path)

    def link(path, target, root=sysfs):
        tree_link(root, path, target)

    def attribute(path, data):
        tree_attribute(sysfs, path, data)

    def device(path, subsystem, driver=None):
        tree_device(sysfs, path, subsystem, driver)

    device("devices/platform/serial8250", "platform", "serial8250")
    pnp = "devices/pnp0/00:0a"
    device(pnp, "pnp", "serial")
    device(f"{pnp}/00:0a:0", "serial-base", "ctrl")
    device(f"{pnp}/00:0a:0/00:0a:0.0", "serial-base", "port")
    usb = "devices/pci0000:00/0000:00:14.0/usb1"
    device(f"{usb}/1-1", "usb", "usb")
    device(f"{usb}/1-1/1-1.2", "usb", "usb")
    for name, data in [("idVendor", b"0403\n"), ("idProduct", b"6001\n"),
                       ("manufacturer", b"Caf\xe9 Ports\n"), ("product", b"USB Serial Cable\n"),
                       ("serial", b"A600XYZ1\n")]:
        attribute(f"{usb}/1-1/1-1.2/{name}", data)
    device(f"{usb}/1-1/1-1.2/1-1.2:1.0", "usb", "ftdi_sio")
    attribute(f"{usb}/1-1/1-1.2/1-1.2:1.0/bInterfaceNumber", b"00\n")
    device(f"{usb}/1-1/1-1.2/1-1.2:1.0/ttyUSB0", "usb-serial", "ftdi_sio")
    device(f"{usb}/1-2", "usb", "usb")
    for name, data in [("idVendor", b"abcd\n"), ("idProduct", b"00ef\n"), ("product", b"Modem\n")]:
        attribute(f"{usb}/1-2/{name}", data)
    device(f"{usb}/1-2/1-2:1.1", "usb", "cdc_acm")
    attribute(f"{usb}/1-2/1-2:1.1/bInterfaceNumber", b"01\n")
    ttys = {"ttyS2": "devices/platform/serial8250", "ttyS10": f"{pnp}/00:0a:0/00:0a:0.0",
            "ttyUSB0": f"{usb}/1-1/1-1.2/1-1.2:1.0/ttyUSB0", "ttyACM0": f"{usb}/1-2/1-2:1.1",
            "ttyUSB9": "devices/gone"}
    for name, target in ttys.items():
        folder(f"class/tty/{name}")
        link(f"class/tty/{name}/device", target)
        if name != "ttyUSB9":
            open(os.path.join(dev, name), "w").close()
    folder("class/tty/tty0")
    folder("class/tty/console")
    os.makedirs(os.path.join(dev, "serial", "by-id"))
    link("serial/by-id/usb-Cafe_Ports_USB_Serial_Cable_A600XYZ1-if00-port0", "ttyUSB0", dev)
    link("serial/by-id/usb-Gone-if00", "ttyUSB9", dev)


def browse_ports(args, *server_args):
    server = Server(args, *server_args)
    try:
        got = check_exchange(args, server)
    finally:
        server.stop_cleanly()
    return ports(got[3][2])


def case_ports(args):
    """The ports of made-up sysfs and dev trees, in order, each with exactly the properties the
    trees tell; empty trees give none."""
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        make_trees(sysfs, dev)
        got = browse_ports(args, "--sysfs-root", sysfs, "--dev-root", dev)
    expected = [
        record(PortName="ttyACM0", PortNumber=0, SystemLocation="/dev/ttyACM0", DeviceClass="acm",
               Description="Modem", Driver="cdc_acm", Product="Modem", VendorId=0xABCD,
               ProductId=0xEF, Interface=1, UsbLocation="1-2:1.1"),
        record(PortName="ttyS2", PortNumber=2, SystemLocation="/dev/ttyS2", DeviceClass="serial",
               Description="serial8250", Driver="serial8250"),
        record(PortName="ttyS10", PortNumber=10, SystemLocation="/dev/ttyS10",
               DeviceClass="serial", Description="serial", Driver="serial"),
        record(PortName="ttyUSB0", PortNumber=0, SystemLocation="/dev/ttyUSB0",
               DeviceClass="usb-serial", Description="USB Serial Cable", Driver="ftdi_sio",
               Manufacturer="Caf\ufffd Ports", Product="USB Serial Cable",
               SerialNumber="A600XYZ1", VendorId=0x0403, ProductId=0x6001, Interface=0,
               UsbLocation="1-1.2:1.0",
               ById="/dev/serial/by-id/usb-Cafe_Ports_USB_Serial_Cable_A600XYZ1-if00-port0")]
    assert got == expected, f"{got}\n!=\n{expected}"
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        assert browse_ports(args, "--sysfs-root", sysfs, "--dev-root", dev) == []


USB_HOST = "devices/pci0000:00/0000:00:14.0/usb1"


def lay_usb_port(sysfs, name, position, product):
    """A USB adapter as it appears: its device's folders and attributes first, then the tty
    class entry, built aside and renamed into place in one step."""
    device = f"{USB_HOST}/1-{position}"
    tree_device(sysfs, device, "usb", "usb")
    for attribute, data in [("idVendor", b"0403\n"), ("idProduct", b"6015\n"),
                            ("product", product.encode() + b"\n")]:
        tree_attribute(sysfs, f"{device}/{attribute}", data)
    tree_device(sysfs, f"{device}/1-{position}:1.0", "usb", "ftdi_sio")
    tree_attribute(sysfs, f"{device}/1-{position}:1.0/bInterfaceNumber", b"00\n")
    tree_device(sysfs, f"{device}/1-{position}:1.0/{name}", "usb-serial", "ftdi_sio")
    # Beside class/tty, at its depth: the relative link still points right once renamed.
    tree_link(sysfs, f"class/staging/{name}/device", f"{device}/1-{position}:1.0/{name}")
    os.rename(os.path.join(sysfs, "class", "staging", name),
              os.path.join(sysfs, "class", "tty", name))


def remove_usb_port(sysfs, name, position):
    """The tty class entry goes first, then the device."""
    shutil.rmtree(os.path.join(sysfs, "class", "tty", name))
    shutil.rmtree(os.path.join(sysfs, USB_HOST, f"1-{position}"))


def port_names(bags):
    return [bag["PortName"] for bag in bags]


def case_updates(args):
    """Open browses are told each change of the ports, coalesced over --settle, and nothing
    else; a watcher may stay silent past --idle-timeout."""
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        make_trees(sysfs, dev)
        before = ["ttyACM0", "ttyS2", "ttyS10", "ttyUSB0"]
        server = Server(args, "--sysfs-root", sysfs, "--dev-root", dev, "--rescan", "1",
                        idle=DEADLINE_IDLE_SECONDS)
        try:
            server.wait_for(r"^watching: .*changes in .*class/tty.*, rescan every 1 s$")
            first, _, first_ids, ports_now = open_browse(server)
            second, _, second_ids, _ = open_browse(server)
            assert port_names(ports_now) == before, ports_now
            watchers = [(first, first_ids), (second, second_ids)]

            print("-- a USB port laid, a property changed, the port removed")
            lay_usb_port(sysfs, "ttyUSB1", 3, "Second Cable")
            for peer, ids in watchers:
                got = expect_update(peer, ids, 5)
                assert port_names(got) == before + ["ttyUSB1"], got
                assert got[-1]["Product"] == "Second Cable" and got[-1]["ProductId"] == 0x6015
            server.wait_for(r"^ports changed: \+ttyUSB1, 2 browses told$")
            # Seen by the rescan alone: nothing watched changed.
            tree_attribute(sysfs, f"{USB_HOST}/1-3/product", b"Renamed Cable\n")
            for peer, ids in watchers:
                got = expect_update(peer, ids, 5)
                assert port_names(got) == before + ["ttyUSB1"], got
                assert got[-1]["Product"] == "Renamed Cable", got[-1]
            server.wait_for(r"^ports changed: ~ttyUSB1, 2 browses told$")
            remove_usb_port(sysfs, "ttyUSB1", 3)
            for peer, ids in watchers:
                assert port_names(expect_update(peer, ids, 5)) == before

            print("-- nothing while nothing changes, past --idle-timeout")
            for peer, _ in watchers:
                expect_nothing(peer, 2.5 if peer is first else 0)
            assert not server.closed, server.seen[-5:]

            print("-- nothing after StopBrowseIn, while the other browse is told")
            service, session, browse = first_ids
            first.sendall(request_frame("StopBrowseIn", ("ServiceId", service),
                                        ("SessionId", session), ("BrowseId", browse)))
            lay_usb_port(sysfs, "ttyUSB1", 3, "Second Cable")
            name, status, _ = receive_reply(first)
            assert name == "BrowseStatusOut" and status["BrowseStatus"] == "stopped", status
            assert port_names(expect_update(second, second_ids, 5)) == before + ["ttyUSB1"]
            server.wait_for(r"^ports changed: \+ttyUSB1, 1 browse told$")
            expect_nothing(first, 1.5)
            print("-- a connection with no browse open is idle again")
            number = server.connections - 1
            server.wait_for(rf"connection {number} closed: silent for", seconds=10)
            first.close()
            second.close()
        finally:
            server.stop_cleanly()

    print("-- ten changes within --settle: one response")
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        make_trees(sysfs, dev)
        server = Server(args, "--sysfs-root", sysfs, "--dev-root", dev, "--rescan", "0",
                        "--settle", "1000")
        try:
            server.wait_for(r"^watching: .*, no rescan$")
            peer, _, ids, _ = open_browse(server)
            with peer:
                for number in range(20, 30):
                    tree_link(sysfs, f"class/staging/ttyS{number}/device",
                              "devices/platform/serial8250")
                for number in range(20, 30):  # some 10 ms apart, well within the settle time
                    os.rename(os.path.join(sysfs, "class", "staging", f"ttyS{number}"),
                              os.path.join(sysfs, "class", "tty", f"ttyS{number}"))
                    time.sleep(0.01)
                got = expect_update(peer, ids, 5)
                assert len(got) == 4 + 10, port_names(got)
                expect_nothing(peer, 1.5)
                server.wait_for(r"^ports changed: \+ttyS20 (\+ttyS2\d ){8}\+ttyS29, 1 browse told$")
        finally:
            server.stop_cleanly()


SKIPPED = 77  # the exit code CTest takes for a skipped test
NETLINK_KOBJECT_UEVENT = 15
KERNEL_GROUP = 1


def loopback_up():
    """Brings up `lo` of a new network namespace (SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP)."""
    import fcntl
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        request = struct.pack("16sh14x", b"lo", 0)
        flags = struct.unpack("16sh14x", fcntl.ioctl(probe, 0x8913, request))[1]
        fcntl.ioctl(probe, 0x8914, struct.pack("16sh14x", b"lo", flags | 1))


def send_uevent(subsystem):
    """A device event as the kernel sends it to its group, from us."""
    message = (f"change@/devices/pci0000:00/0000:00:14.0/usb1/1-1\0ACTION=change\0"
               f"DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-1\0SUBSYSTEM={subsystem}\0"
               "SEQNUM=1\0").encode()
    with socket.socket(socket.AF_NETLINK, socket.SOCK_DGRAM, NETLINK_KOBJECT_UEVENT) as sender:
        sender.bind((0, 0))
        sender.sendto(message, (0, KERNEL_GROUP))


def case_netlink(args):
    """In a private network namespace, a device event sent to the kernel's group makes the
    server rescan: it tells the browse a change that nothing watched showed."""
    if os.environ.get("VEXLO_NETNS") != "1":
        if os.geteuid() != 0:
            print("netlink: skipped, a private network namespace needs root")
            return SKIPPED
        probe = subprocess.run(["unshare", "-n", "true"], capture_output=True, text=True,
                               timeout=30)
        if probe.returncode != 0:
            print(f"netlink: skipped, unshare -n is not permitted here: {probe.stderr.strip()}")
            return SKIPPED
        inner = subprocess.run(["unshare", "-n", sys.executable, os.path.abspath(__file__),
                                "netlink", "--server", args.server, "--client", args.client],
                               env={**os.environ, "VEXLO_NETNS": "1"}, timeout=100)
        assert inner.returncode in (0, SKIPPED), f"in the namespace: exit {inner.returncode}"
        return inner.returncode
    loopback_up()
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        make_trees(sysfs, dev)
        server = Server(args, "--sysfs-root", sysfs, "--dev-root", dev, "--rescan", "0")
        try:
            watching = server.wait_for(r"^watching: ")
            if watching.startswith("watching: no kernel device events"):
                print(f"netlink: skipped, the namespace gives no device events: {watching}")
                return SKIPPED
            assert re.fullmatch(r"watching: kernel device events, changes in .*, no rescan",
                                watching), watching
            peer, _, ids, _ = open_browse(server)
            with peer:
                # Below the USB device: no watched folder sees it.
                tree_attribute(sysfs, f"{USB_HOST}/1-1/1-1.2/product", b"Other Cable\n")
                send_uevent("block")
                expect_nothing(peer, 1)
                send_uevent("usb")
                got = expect_update(peer, ids, 5)
                assert [bag.get("Product") for bag in got if bag["PortName"] == "ttyUSB0"] == \
                    ["Other Cable"], got
                server.wait_for(r"^ports changed: ~ttyUSB0, 1 browse told$")
        finally:
            server.stop_cleanly()
    return 0


def case_unread(args):
    """A watcher that takes none of its updates holds one unsent list per browse, newer ones
    replacing older, until --idle-timeout ends it for the replies it did not take."""
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        make_trees(sysfs, dev)
        server = Server(args, "--sysfs-root", sysfs, "--dev-root", dev, "--rescan", "0",
                        "--settle", "0", idle=DEADLINE_IDLE_SECONDS)
        try:
            peer, number, ids, _ = open_browse(server)
            with peer:
                service, session, _ = ids
                for _ in range(60):  # 61 browses in all: a change costs some 80 KB of frames
                    peer.sendall(request_frame("StartBrowseIn", ("ServiceId", service),
                                               ("SessionId", session), ("BrowseId", 0),
                                               ("BrowseParameters", "")))
                    assert receive_reply(peer)[0] == "BrowseStatusOut"
                    assert receive_reply(peer)[0] == "BrowseResponseOut"
                peer.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                tree_link(sysfs, "class/staging/ttyS30/device", "devices/platform/serial8250")
                inside = os.path.join(sysfs, "class", "tty", "ttyS30")
                aside = os.path.join(sysfs, "class", "staging", "ttyS30")
                deadline = time.monotonic() + 60
                change = 0
                while number not in server.closed and time.monotonic() < deadline:
                    os.rename(*((aside, inside) if change % 2 == 0 else (inside, aside)))
                    change += 1
                    time.sleep(0.02)
                    while server.next_line(0) is not None:
                        pass
                if number not in server.closed:
                    server.wait_for(rf"connection {number} closed", seconds=10)
                line = next(line for line in server.seen if f"connection {number} closed" in line)
                match = re.fullmatch(
                    rf"connection {number} closed: its replies not taken for "
                    rf"{DEADLINE_IDLE_SECONDS} s \(--idle-timeout\) \((\d+) "
                    r"updates replaced by newer ones before they were sent\)", line)
                assert match, line
                # Each change replaced at most one list per browse.
                assert 0 < int(match.group(1)) <= 61 * change, (line, change)
        finally:
            server.stop_cleanly()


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


def wine_reg(args, *words, check=True):
    subprocess.run([args.wrapper, "reg", *words], check=check, timeout=60,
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
    # SetupAPI finds no device under Wine: what the registry tells, the driver's device name
    # giving Driver, Description and the class where it is known.
    assert ours == [windows_port("COM4", 4, "serial", "VCP"),
                    windows_port("COM27", 27, "serial", "Serial"),
                    windows_port("COM31", 31, "acm", "USBSER")], ours


def case_registry_updates(args):
    """The Windows server under Wine tells an open browse a port added under SERIALCOMM by
    another process, and its removal: the key's change notification, no rescan."""
    assert args.wrapper, "registry-updates needs --wrapper (the build's wine-run.sh)"
    value, name = r"\Device\Serial41", "COM41"
    wine_reg(args, "delete", REGISTRY_KEY, "/v", value, "/f", check=False)
    server = Server(args, "--rescan", "0")
    try:
        server.wait_for(r"^watching: the SERIALCOMM registry key, no rescan$", seconds=LINE_SECONDS)
        peer, _, ids, first = open_browse(server, seconds=CLIENT_SECONDS)
        with peer:
            assert name not in port_names(first), first
            try:
                wine_reg(args, "add", REGISTRY_KEY, "/v", value, "/t", "REG_SZ", "/d", name, "/f")
                added = expect_update(peer, ids, 10)
            finally:
                wine_reg(args, "delete", REGISTRY_KEY, "/v", value, "/f", check=False)
            assert port_names(added) == sorted(port_names(first) + [name],
                                               key=lambda n: (n.rstrip("0123456789"),
                                                              int(n[3:]))), added
            assert port_names(expect_update(peer, ids, 10)) == port_names(first)
        server.wait_for(rf"^ports changed: -{name}, 1 browse told$")
    finally:
        server.stop_cleanly()


CASES = {"exchange": case_exchange, "robustness": case_robustness, "log": case_log,
         "slots": case_slots, "flood": case_flood, "messages": case_messages,
         "deadlines": case_deadlines, "identifiers": case_identifiers,
         "ports": case_ports, "signals": case_signals, "updates": case_updates,
         "unread": case_unread,
         "netlink": case_netlink, "registry": case_registry,
         "registry-updates": case_registry_updates}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=CASES)
    parser.add_argument("--server", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--wrapper", help="runs the server, e.g. a Windows build's wine-run.sh")
    args = parser.parse_args()
    if CASES[args.case](args) == SKIPPED:
        return SKIPPED
    print(f"{args.case}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
