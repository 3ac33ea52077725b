#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each once for a very short time through
# bench/compare, so that neither the suite nor the script rots. Asserts nothing about speed:
# it fails only when a benchmark's check of its own round trip fails, or when the protobuf
# peer was not built (naming its target fails the build when protobuf was not found).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset release
cmake --build --preset release --target vexlo_bench vexlo_bench_peer
python3 bench/compare --repetitions 1 --min-time 0.01

# The Python package beside protobuf's Python, each call once (a second or so): the script, the
# peer's generated code and both sides' reading of every value keep working.
cmake --build --preset release --target vexlo_c
PYTHONPATH=python VEXLO_C_LIBRARY=build/release/lib/libvexlo_c.so.1 \
  /usr/bin/python3 bench/python_round_trip.py --quick

# The sanitizer tree (built by 20-sanitizers.sh) holds the suite too: a short run of the small
# sizes there catches a memory fault in the benchmarks' own code.
if [[ -x build/asan/bin/vexlo_bench ]]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
    build/asan/bin/vexlo_bench --benchmark_min_time=0.001 --benchmark_filter='/1$|Flat'
fi

# The browse server's cost of one change (bench/browse_updates.py), a small run so that the
# script does not rot: under a second, with the server the test command built (figures are
# taken from a Release build, docs/benchmarks.md).
python3 bench/browse_updates.py --server build/dev/bin/vexlo-browsed --browses 64 \
  --connections 4 --changes 4
# What mutual TLS costs the browse server against plaintext (bench/browse_tls.py), briefly for
# the same reason: about two seconds with the certificates.
python3 bench/browse_tls.py --server build/dev/bin/vexlo-browsed --seconds 0.2 \
  --server-core 0 --client-core "$(($(nproc) > 1 ? 1 : 0))"
