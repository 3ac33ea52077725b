#!/usr/bin/env python3
"""What mutual TLS costs vexlo-browsed, against plaintext.

    browse_tls.py --server PATH [--seconds 3] [--server-core 2 --client-core 3]

Two figures, each over TLS (a client certificate, TLS 1.3) and plaintext, the server pinned to
one core and this client to another (taskset): connections per second, each opened (the
handshake), answered once and closed; and whole exchanges per second on an open connection
(ServiceCreateIn, SessionOpenIn, StartBrowseIn with its response of 100 ports, StopBrowseIn,
CloseIn). The certificates are made with the openssl command, as the tests make them; the
ports are the test trees of tests/browse with plain ports added up to 100. 127.0.0.1 only; the
server is ended at the end. The client is Python: its own share of each figure is large, so
the ratio, not the absolute rate, is the figure to compare.
"""

import argparse
import os
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "browse"))
import browse_test  # noqa: E402  (the trees, the server process and the request frames)
import network_test  # noqa: E402  (the certificates)
from browse_updates import proc_figures  # noqa: E402

PORTS = 100


def exchange(peer, count=False):
    """One whole exchange on `peer`; with `count`, the number of ports in its response (decoding
    it costs this client more than the server's whole exchange)."""
    peer.sendall(browse_test.request_frame("ServiceCreateIn", ("ServiceId", 0),
                                           ("ServiceSpecification", "<service/>")))
    service = browse_test.receive_reply(peer)[1]["ServiceId"]
    peer.sendall(browse_test.request_frame("SessionOpenIn", ("ServiceId", service),
                                           ("SessionId", 0), ("SessionConfiguration", "")))
    session = browse_test.receive_reply(peer)[1]["SessionId"]
    peer.sendall(browse_test.request_frame("StartBrowseIn", ("ServiceId", service),
                                           ("SessionId", session), ("BrowseId", 0),
                                           ("BrowseParameters", "")))
    browse = browse_test.receive_reply(peer)[1]["BrowseId"]
    if count:
        ports = len(browse_test.receive_reply(peer)[2])
    else:
        (length,) = browse_test.struct.unpack(">I", browse_test.receive_exactly(peer, 4))
        browse_test.receive_exactly(peer, length)
        ports = None
    peer.sendall(browse_test.request_frame("StopBrowseIn", ("ServiceId", service),
                                           ("SessionId", session), ("BrowseId", browse)))
    browse_test.receive_reply(peer)
    for session_id in [session, 0]:
        peer.sendall(browse_test.request_frame("CloseIn", ("ServiceId", service),
                                               ("SessionId", session_id), ("BrowseId", 0)))
        browse_test.receive_reply(peer)
    return ports


def rate(seconds, step, pid):
    """How many times per second `step` runs, over about `seconds`, and the CPU time process
    `pid` spends on each."""
    count, started = 0, time.monotonic()
    cpu_before, _ = proc_figures(pid)
    while (elapsed := time.monotonic() - started) < seconds:
        step()
        count += 1
    cpu_after, _ = proc_figures(pid)
    return count / elapsed, (cpu_after - cpu_before) / count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--seconds", type=float, default=3)
    parser.add_argument("--server-core", type=int, default=2)
    parser.add_argument("--client-core", type=int, default=3)
    args = parser.parse_args()
    args.wrapper = None
    os.sched_setaffinity(0, {args.client_core})
    with tempfile.TemporaryDirectory() as sysfs, tempfile.TemporaryDirectory() as dev, \
            tempfile.TemporaryDirectory() as folder:
        browse_test.make_trees(sysfs, dev)
        for number in range(PORTS):
            browse_test.tree_link(sysfs, f"class/tty/ttyS{100 + number}/device",
                                  "devices/platform/serial8250")
        certificates = network_test.Certificates(folder)
        rows = []
        for name, options in [("plaintext", []), ("TLS", certificates.server_options())]:
            server = browse_test.Server(args, "--sysfs-root", sysfs, "--dev-root", dev,
                                        "--rescan", "0", *options, idle=600)
            try:
                os.sched_setaffinity(server.process.pid, {args.server_core})
                context = certificates.context() if options else None

                def connect():
                    peer = socket.create_connection(("127.0.0.1", server.port), timeout=30)
                    if context:
                        peer = context.wrap_socket(peer, server_hostname="localhost")
                    return peer

                def handshake():
                    with connect() as peer:  # answered once: under TLS 1.3 the client's
                        browse_test.ask_nothing(peer)  # certificate is checked by then

                with connect() as peer:
                    ports = exchange(peer, count=True)
                    assert ports >= PORTS, ports
                    exchanges = rate(args.seconds, lambda: exchange(peer), server.process.pid)
                handshakes = rate(args.seconds, handshake, server.process.pid)
                rows.append((name, handshakes, exchanges, ports))
            finally:
                server.stop()
    print("| | connections (opened, answered once, closed) per second | server CPU per "
          "connection | whole exchanges per second, open connection | server CPU per exchange "
          "| ports |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, (handshakes, cpu_h), (exchanges, cpu_x), ports in rows:
        print(f"| {name} | {handshakes:.0f} | {cpu_h * 1e6:.0f} µs | {exchanges:.0f} | "
              f"{cpu_x * 1e6:.0f} µs | {ports} |")
    (_, (plain_h, plain_ch), (plain_x, plain_cx), _), (_, (tls_h, tls_ch), (tls_x, tls_cx), _) = rows
    print(f"\nTLS / plaintext, rate: connections {tls_h / plain_h:.2f}, exchanges "
          f"{tls_x / plain_x:.2f}; server CPU: connections {tls_ch / plain_ch:.1f}x, exchanges "
          f"{tls_cx / plain_cx:.2f}x")


if __name__ == "__main__":
    main()
