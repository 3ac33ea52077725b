#!/usr/bin/env bash
# Fuzzes the InitFrom of every message class (libFuzzer, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for a bounded time, VEXLO_FUZZ_SECONDS (120 by default), after
# replaying the kept inputs. Any crash, leak, sanitizer report, stray exception or broken
# round trip fails CI; the input that caused it is left in build/fuzz/findings/, to be kept
# in fuzz/regressions/ once the fault is fixed.
#
# libFuzzer adds new inputs to its first corpus folder and writes findings into the working
# folder: it gets a temporary copy of the corpus and an artifact prefix of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)

cmake --preset fuzz
cmake --build --preset fuzz
fuzzer="${root}/build/fuzz/bin/message_fuzzer"

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
mkdir -p "${work}/corpus" "${work}/artifacts"
cp fuzz/corpus/* "${work}/corpus/"
findings=build/fuzz/findings
rm -rf "${findings}"

status=0
regressions=("${root}"/fuzz/regressions/*)
if [[ -e "${regressions[0]}" ]]; then
  echo "replaying ${#regressions[@]} regression inputs"
  (cd "${work}" && "${fuzzer}" "${regressions[@]}") > "${work}/replay.log" 2>&1 || status=$?
fi
if ((status == 0)); then
  echo "fuzzing for ${VEXLO_FUZZ_SECONDS:-120} s"
  (cd "${work}" && "${fuzzer}" -max_total_time="${VEXLO_FUZZ_SECONDS:-120}" \
    -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="${work}/artifacts/" "${work}/corpus") > "${work}/fuzz.log" 2>&1 || status=$?
fi

if ((status != 0)) || [[ -n "$(ls -A "${work}/artifacts")" ]]; then
  tail -n 40 "${work}/replay.log" 2>/dev/null || true
  tail -n 60 "${work}/fuzz.log" 2>/dev/null || true
  mkdir -p "${findings}"
  cp "${work}/artifacts/"* "${findings}/" 2>/dev/null || true
  echo "fuzzing failed (status ${status}); inputs kept in ${findings}:" >&2
  ls -l "${findings}" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "${work}/fuzz.log" || true
echo "fuzzing found nothing"
