#!/usr/bin/env python3
"""What one change of the ports costs vexlo-browsed with many browses open.

    browse_updates.py --server PATH [--browses 1000] [--connections 32] [--changes 50]

The server reads the test trees of tests/browse (a port laid into class/tty or taken out, one
rename each, seen by inotify; no rescan; --settle 0 so that the figure is the server's own and
not the settle time it is told to wait). For each change: the time from the rename until the
last browse has its response, over all connections; then the server's CPU per change (user and
system, from /proc) and its resident memory per open browse. Linux only; 127.0.0.1 only; the
server is ended at the end.
"""

import argparse
import os
import select
import statistics
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "browse"))
import browse_test  # noqa: E402  (the trees, the server process and the request frames)


def proc_figures(pid):
    """(CPU seconds used, resident kB) of process `pid`."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    with open(f"/proc/{pid}/status") as status:
        rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    return ticks / os.sysconf("SC_CLK_TCK"), rss


def open_session(peer):
    """A service and a session on `peer`: their identifiers."""
    peer.sendall(browse_test.request_frame("ServiceCreateIn", ("ServiceId", 0),
                                           ("ServiceSpecification", "<service/>")))
    service = browse_test.receive_reply(peer)[1]["ServiceId"]
    peer.sendall(browse_test.request_frame("SessionOpenIn", ("ServiceId", service),
                                           ("SessionId", 0), ("SessionConfiguration", "")))
    return service, browse_test.receive_reply(peer)[1]["SessionId"]


def start_browses(peer, service, session, count):
    """`count` browses in that session, each first response read."""
    for _ in range(count):
        peer.sendall(browse_test.request_frame("StartBrowseIn", ("ServiceId", service),
                                               ("SessionId", session), ("BrowseId", 0),
                                               ("BrowseParameters", "")))
        assert browse_test.receive_reply(peer)[0] == "BrowseStatusOut"
        assert browse_test.receive_reply(peer)[0] == "BrowseResponseOut"


def wait_responses(peers, expected, seconds=30):
    """Reads until each peer has had `expected[peer]` whole frames; the time it took."""
    pending = {peer: [b"", expected[peer]] for peer in peers}
    deadline = time.monotonic() + seconds
    while pending and time.monotonic() < deadline:
        for peer in select.select(list(pending), [], [], 1)[0]:
            state = pending[peer]
            state[0] += peer.recv(1 << 20)
            while len(state[0]) >= 4:
                (length,) = struct.unpack(">I", state[0][:4])
                if len(state[0]) < 4 + length:
                    break
                state[0] = state[0][4 + length:]
                state[1] -= 1
            if state[1] == 0:
                del pending[peer]
    assert not pending, f"{len(pending)} connections still wait"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--browses", type=int, default=1000)
    parser.add_argument("--connections", type=int, default=32)
    parser.add_argument("--changes", type=int, default=50)
    args = parser.parse_args()
    args.wrapper = None
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev:
        browse_test.make_trees(sysfs, dev)
        server = browse_test.Server(args, "--sysfs-root", sysfs, "--dev-root", dev,
                                    "--rescan", "0", "--settle", "0", idle=600)
        peers = []
        try:
            server.wait_for(r"^watching: ")
            counts = {}
            for index in range(args.connections):
                peer, _ = server.connect()
                peer.settimeout(30)
                peers.append(peer)
                counts[peer] = args.browses // args.connections + (
                    1 if index < args.browses % args.connections else 0)
            sessions = {peer: open_session(peer) for peer in peers}
            _, rss_before = proc_figures(server.process.pid)
            for peer in peers:
                start_browses(peer, *sessions[peer], counts[peer])
            _, rss_after = proc_figures(server.process.pid)
            latencies = []
            cpu_start, _ = proc_figures(server.process.pid)
            spare = os.path.join(sysfs, "class", "spare")
            os.makedirs(spare)
            browse_test.tree_link(sysfs, "class/spare/ttyS30/device", "devices/platform/serial8250")
            for change in range(args.changes):
                inside = os.path.join(sysfs, "class", "tty", "ttyS30")
                aside = os.path.join(spare, "ttyS30")
                started = time.monotonic()
                os.rename(*((aside, inside) if change % 2 == 0 else (inside, aside)))
                wait_responses(peers, counts)
                latencies.append(time.monotonic() - started)
            cpu_end, _ = proc_figures(server.process.pid)
        finally:
            for peer in peers:
                peer.close()
            server.stop()
    total = sum(counts.values())
    print(f"| browses open | connections | changes | last response after a change, median (max) "
          f"| server CPU per change | resident memory per open browse |")
    print("|---:|---:|---:|---:|---:|---:|")
    print(f"| {total} | {len(peers)} | {args.changes} | "
          f"{statistics.median(latencies) * 1000:.1f} ms ({max(latencies) * 1000:.1f} ms) | "
          f"{(cpu_end - cpu_start) / args.changes * 1000:.1f} ms | "
          f"{(rss_after - rss_before) * 1024 / total:.0f} bytes |")


if __name__ == "__main__":
    main()
