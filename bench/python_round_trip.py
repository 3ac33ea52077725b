#!/usr/bin/python3
"""The Python package's round trip beside protobuf's Python, side by side in one process: the
bytes of the benchmarks' browse response (bench/Workload.cpp: P ports of eight properties, four
12-character texts and four numbers) decoded into Python objects, every value read, and encoded
again, per message; reported, not asserted.

  PYTHONPATH=python VEXLO_C_LIBRARY=build/release/lib/libvexlo_c.so.1 \\
      taskset -c 2 /usr/bin/python3 bench/python_round_trip.py [--bench build/release/bin/vexlo_bench]

The peer is protobuf's Python (Debian python3-protobuf, run by Debian's /usr/bin/python3) over
bench/browse_peer.proto, compiled with protoc into a temporary folder at start; the line
"protobuf backend" names the implementation it runs on (api_implementation.Type()). The garbage
collector stays on, as a program has it. Each figure is the best of five runs; the ratios are
ours over protobuf's. With --bench it also runs BM_CInterfaceRoundTrip and BM_CppBytesRoundTrip
(P = 100) and prints them beside. Build in Release. --quick runs each once: a check that the
script and both sides work, not a measurement."""
import argparse
import importlib
import json
import os
import platform
import subprocess
import sys
import tempfile
import time

import vexlo
from vexlo import U32

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = ("PortName", "Manufacturer", "Description", "DeviceClass")
NUMBERS = ("BaudRate", "DataBits", "PortNumber", "FlowControl")
# The goals of ours over protobuf's, by row and size; the other rows are reported without one.
GOALS = {"round trip": {1: 1.0, 100: 0.5, 10000: 0.5}, "decode": {100: 0.5}}


def values(ports: int):
    """Each port's properties, as both sides hold them."""
    for p in range(ports):
        texts = {name: chr(ord("A") + i) + str(p).rjust(11, "0") for i, name in enumerate(TEXTS)}
        numbers = {name: i * 100000 + p for i, name in enumerate(NUMBERS, start=len(TEXTS))}
        yield texts, numbers


def ours(ports: int) -> vexlo.BrowseResponseOut:
    records = []
    for texts, numbers in values(ports):
        properties = dict(texts)
        properties.update((name, U32(number)) for name, number in numbers.items())
        records.append(vexlo.PortInfo(properties))
    return vexlo.BrowseResponseOut(1, 2, 3, records)


def peer_module():
    """browse_peer_pb2, compiled from bench/browse_peer.proto by protoc."""
    folder = tempfile.mkdtemp(prefix="vexlo-peer-")
    subprocess.run(["protoc", f"--proto_path={HERE}", f"--python_out={folder}",
                    os.path.join(HERE, "browse_peer.proto")], check=True)
    sys.path.insert(0, folder)
    return importlib.import_module("browse_peer_pb2")


def peer(pb2, ports: int):
    message = pb2.BrowseResponse(service_id=1, session_id=2, browse_id=3)
    for texts, numbers in values(ports):
        bag = message.port_collection.add().property_bag
        for name, text in texts.items():
            bag[name].text = text
        for name, number in numbers.items():
            bag[name].number = number
    return message


# Reading every value: the identifiers, then each property's key and value, told by its kind.
def read_ours(message) -> int:
    total = message.service_id + message.session_id + message.browse_id
    for port in message.ports:
        for key, value in port.properties.items():
            total += len(key) + (len(value) if isinstance(value, str) else value)
    return total


def read_peer(message) -> int:
    total = message.service_id + message.session_id + message.browse_id
    for port in message.port_collection:
        for key, value in port.property_bag.items():
            total += len(key) + (len(value.text) if value.WhichOneof("kind") == "text"
                                 else value.number)
    return total


def per_call(work, seconds: float) -> float:
    """Seconds a call, the best of five runs of about `seconds` / 5 each; with no seconds, one
    call."""
    if not seconds:
        start = time.perf_counter()
        work()
        return time.perf_counter() - start
    count = 1
    while True:
        start = time.perf_counter()
        for _ in range(count):
            work()
        spent = time.perf_counter() - start
        if spent > seconds / 50:
            break
        count *= 2
    runs = max(1, int(seconds / 5 / (spent / count)))
    best = spent / count
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(runs):
            work()
        best = min(best, (time.perf_counter() - start) / runs)
    return best


def cpu() -> str:
    name = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            name = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    allowed = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []
    return f"{name}, {len(allowed)} core(s) allowed {allowed if len(allowed) < 5 else ''}".strip()


def measure(pb2, ports: int, seconds: float):
    """The rows of one size: (what, ours, protobuf's) in seconds a message."""
    data = vexlo.encode(ours(ports))
    peer_data = peer(pb2, ports).SerializeToString()
    decoded = vexlo.decode(data, vexlo.BrowseResponseOut)
    parsed = pb2.BrowseResponse.FromString(peer_data)
    if vexlo.encode(decoded) != data or read_ours(decoded) != read_peer(parsed):
        raise SystemExit(f"P = {ports}: the two sides do not hold the same values")

    def our_decode():
        read_ours(vexlo.decode(data, vexlo.BrowseResponseOut))

    def peer_decode():
        read_peer(pb2.BrowseResponse.FromString(peer_data))

    def our_round_trip():
        message = vexlo.decode(data, vexlo.BrowseResponseOut)
        read_ours(message)
        vexlo.encode(message)

    def peer_round_trip():
        message = pb2.BrowseResponse.FromString(peer_data)
        read_peer(message)
        message.SerializeToString()

    return [
        ("round trip", per_call(our_round_trip, seconds), per_call(peer_round_trip, seconds)),
        ("decode", per_call(our_decode, seconds), per_call(peer_decode, seconds)),
        ("encode", per_call(lambda: vexlo.encode(decoded), seconds),
         per_call(parsed.SerializeToString, seconds)),
    ]


def c_rows(binary: str):
    done = subprocess.run([binary, "--benchmark_filter=BM_(CInterface|CppBytes)RoundTrip/100",
                           "--benchmark_format=json", "--benchmark_repetitions=5",
                           "--benchmark_report_aggregates_only=true"],
                          check=True, stdout=subprocess.PIPE)
    for run in json.loads(done.stdout)["benchmarks"]:
        if run.get("aggregate_name") == "median":
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[run["time_unit"]]
            yield f"{run['run_name']} (median)", run["real_time"] * scale


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", help="vexlo_bench, for the C and C++ rows")
    parser.add_argument("--ports", type=int, nargs="+", default=[1, 100, 10000])
    parser.add_argument("--seconds", type=float, default=1.0, help="time spent on each figure")
    parser.add_argument("--quick", action="store_true", help="each call once: proves it runs")
    args = parser.parse_args()
    pb2 = peer_module()
    from google.protobuf.internal import api_implementation

    print(f"CPU: {cpu()}")
    print(f"Python {platform.python_version()} ({sys.executable}), vexlo {vexlo.__version__}, "
          f"protobuf backend: {api_implementation.Type()}")
    if args.quick:
        print("--quick: each figure is one call, a check that both sides run, not a measurement")
    print(f"{'':34} {'vexlo':>12} {'protobuf':>12} {'ratio':>7} {'goal':>6}")
    missed = []
    for ports in args.ports:
        for what, our_time, peer_time in measure(pb2, ports, 0 if args.quick else args.seconds):
            ratio = our_time / peer_time
            goal = GOALS.get(what, {}).get(ports)
            if goal is not None and ratio > goal:
                missed.append(f"{what}, P = {ports}: {ratio:.2f} > {goal}")
            print(f"{what + f', P = {ports}':34} {our_time * 1e6:9.1f} us {peer_time * 1e6:9.1f} us "
                  f"{ratio:7.2f} {'' if goal is None else f'<= {goal}':>6}")
    if args.bench:
        for name, seconds in c_rows(args.bench):
            print(f"{name:34} {seconds * 1e6:9.1f} us")
    if missed and not args.quick:
        print("goals missed: " + "; ".join(missed))


if __name__ == "__main__":
    main()
