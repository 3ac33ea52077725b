#!/usr/bin/env bash
# Installs the Debian packages the build and the checks need, when they are missing.
set -euo pipefail

packages=(cmake ninja-build g++ clang clang-format googletest libgtest-dev libgmock-dev
          libbenchmark-dev valgrind libclang-rt-14-dev pkg-config)
# Header-only libraries: RapidJSON (the JSON wire form), CLI11 (vexlo-tree), Asio (the browse
# client and server).
packages+=(rapidjson-dev libcli11-dev libasio-dev)
# The benchmarks' protobuf peer, and python3 for bench/compare.
packages+=(libprotobuf-dev protobuf-compiler python3)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
