#!/usr/bin/env python3
"""The Python package's round trip beside the C interface's and the C++ library's: the bytes of
the benchmarks' browse response (bench/Workload.cpp: P ports of eight properties, four
12-character texts and four numbers) decoded into Python objects and encoded again, per
message; reported, not asserted.

  PYTHONPATH=python VEXLO_C_LIBRARY=build/release/lib/libvexlo_c.so.1 \
      python3 bench/python_round_trip.py [--bench build/release/bin/vexlo_bench]

With --bench it also runs BM_CInterfaceRoundTrip and BM_CppBytesRoundTrip (P = 100) and prints
the three side by side. Build in Release."""
import argparse
import json
import subprocess
import time

import vexlo
from vexlo import U32

TEXTS = ("PortName", "Manufacturer", "Description", "DeviceClass")
NUMBERS = ("BaudRate", "DataBits", "PortNumber", "FlowControl")


def response(ports: int) -> vexlo.BrowseResponseOut:
    def port(p: int) -> vexlo.PortInfo:
        properties = {}
        for i, name in enumerate(TEXTS):
            properties[name] = chr(ord("A") + i) + str(p).rjust(11, "0")
        for i, name in enumerate(NUMBERS, start=len(TEXTS)):
            properties[name] = U32(i * 100000 + p)
        return vexlo.PortInfo(properties)

    return vexlo.BrowseResponseOut(1, 2, 3, [port(p) for p in range(ports)])


def per_call(work, seconds: float = 1.0) -> float:
    """Seconds a call, the best of five runs of about `seconds` / 5 each."""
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


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", help="vexlo_bench, for the C and C++ rows")
    args = parser.parse_args()
    rows = []
    for ports in (1, 100):
        data = vexlo.encode(response(ports))
        assert vexlo.encode(vexlo.decode(data)) == data
        decode = per_call(lambda: vexlo.decode(data, vexlo.BrowseResponseOut))
        message = vexlo.decode(data)
        encode = per_call(lambda: vexlo.encode(message))
        rows.append((f"Python decode + encode, P = {ports}", decode + encode))
        rows.append(("  decode alone", decode))
        rows.append(("  encode alone", encode))
    rows.append(("Python call of vexlo_version", per_call(vexlo._native.library.vexlo_version)))
    if args.bench:
        done = subprocess.run([args.bench, "--benchmark_filter=BM_(CInterface|CppBytes)RoundTrip/100",
                               "--benchmark_format=json", "--benchmark_repetitions=5",
                               "--benchmark_report_aggregates_only=true"],
                              check=True, stdout=subprocess.PIPE)
        for run in json.loads(done.stdout)["benchmarks"]:
            if run.get("aggregate_name") == "median":
                scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[run["time_unit"]]
                rows.append((f"{run['run_name']} (median)", run["real_time"] * scale))
    for name, seconds in rows:
        print(f"{name:48} {seconds * 1e6:10.1f} us")


if __name__ == "__main__":
    main()
