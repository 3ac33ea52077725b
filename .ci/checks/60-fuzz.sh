#!/usr/bin/env bash
# Fuzzes, one target after the other and each on one core, after replaying its kept inputs
# (libFuzzer, clang, AddressSanitizer and UndefinedBehaviorSanitizer):
#   message_fuzzer  every message class's InitFrom, for VEXLO_FUZZ_SECONDS (120 by default)
#   binary_fuzzer   DecodeBinary, for VEXLO_WIRE_FUZZ_SECONDS (60 by default)
#   json_fuzzer     DecodeJson, for VEXLO_WIRE_FUZZ_SECONDS
#   direct_fuzzer   the direct road against the tree road, for VEXLO_WIRE_FUZZ_SECONDS
#   flat_fuzzer     the C interface's flat buffer, for VEXLO_FLAT_FUZZ_SECONDS (45 by default)
# Any crash, leak, sanitizer report, stray exception or broken round trip fails CI; the input
# that caused it is left in build/fuzz/findings/<target>/, to be kept in the target's
# regressions folder (fuzz/regressions/, fuzz/regressions-binary/, fuzz/regressions-json/,
# fuzz/regressions-direct/, fuzz/regressions-flat/)
# once the fault is fixed.
#
# libFuzzer adds new inputs to its first corpus folder and writes findings into the working
# folder: each target gets a temporary copy of its seeds and an artifact prefix of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)

cmake --preset fuzz
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
findings=build/fuzz/findings
rm -rf "${findings}"
failed=()

# fuzz <target> <seconds> <max_len> <dictionary or ""> <regressions folder> <seed files...>
# (absolute paths for the dictionary and the regressions: the fuzzer runs in its own folder)
fuzz() {
  local target=$1 seconds=$2 max_len=$3 dict=$4 regressions=$5
  shift 5
  local fuzzer="${root}/build/fuzz/bin/${target}"
  local dir="${work}/${target}"
  mkdir -p "${dir}/corpus" "${dir}/artifacts"
  cp "$@" "${dir}/corpus/"

  local status=0
  local kept=("${regressions}"/*)
  if [[ -e "${kept[0]}" ]]; then
    echo "${target}: replaying ${#kept[@]} regression inputs"
    (cd "${dir}" && "${fuzzer}" "${kept[@]}") > "${dir}/replay.log" 2>&1 || status=$?
  fi
  if ((status == 0)); then
    echo "${target}: fuzzing for ${seconds} s"
    (cd "${dir}" && "${fuzzer}" -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=2048 \
      -max_len="${max_len}" ${dict:+"-dict=${dict}"} -print_final_stats=1 \
      -artifact_prefix="${dir}/artifacts/" "${dir}/corpus") > "${dir}/fuzz.log" 2>&1 || status=$?
  fi

  if ((status != 0)) || [[ -n "$(ls -A "${dir}/artifacts")" ]]; then
    tail -n 40 "${dir}/replay.log" 2>/dev/null || true
    tail -n 60 "${dir}/fuzz.log" 2>/dev/null || true
    mkdir -p "${findings}/${target}"
    cp "${dir}/artifacts/"* "${findings}/${target}/" 2>/dev/null || true
    echo "${target}: fuzzing failed (status ${status}); inputs kept in ${findings}/${target}:" >&2
    ls -l "${findings}/${target}" >&2
    failed+=("${target}")
    return 0
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "${dir}/fuzz.log" || true
  echo "${target}: fuzzing found nothing"
}

wire_seconds="${VEXLO_WIRE_FUZZ_SECONDS:-60}"
fuzz message_fuzzer "${VEXLO_FUZZ_SECONDS:-120}" 4096 "" "${root}/fuzz/regressions" \
  fuzz/corpus/*
fuzz binary_fuzzer "${wire_seconds}" 4096 "${root}/fuzz/binary.dict" \
  "${root}/fuzz/regressions-binary" tests/wire/golden/*.bin
fuzz json_fuzzer "${wire_seconds}" 8192 "${root}/fuzz/json.dict" \
  "${root}/fuzz/regressions-json" tests/wire/golden/*.json
fuzz direct_fuzzer "${wire_seconds}" 4096 "${root}/fuzz/binary.dict" \
  "${root}/fuzz/regressions-direct" tests/wire/golden/*.bin
# Its inputs are read as wire bytes too: both dictionaries.
cat fuzz/binary.dict fuzz/flat.dict > "${work}/flat.dict"
fuzz flat_fuzzer "${VEXLO_FLAT_FUZZ_SECONDS:-45}" 4096 "${work}/flat.dict" \
  "${root}/fuzz/regressions-flat" tests/wire/golden/*.bin fuzz/corpus-flat/*.flat

if ((${#failed[@]} > 0)); then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing found nothing"
