#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each once for a very short time through
# bench/compare, so that neither the suite nor the script rots. Asserts nothing about speed:
# it fails only when a benchmark's check of its own round trip fails, or when the protobuf
# peer was not built (naming its target fails the build when protobuf was not found).
set -euo pipefail
cmake --preset release
cmake --build --preset release --target vexlo_bench vexlo_bench_peer
python3 bench/compare --repetitions 1 --min-time 0.01
