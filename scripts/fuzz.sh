#!/bin/sh
# Builds the libFuzzer target of fuzz/ with clang (AddressSanitizer and UndefinedBehaviorSanitizer,
# errors abort) and fuzzes every export for a bounded time, starting from the committed corpus.
# Any finding (crash, sanitizer report, failed harness check, timeout, out-of-memory) fails the
# script; its input is left in the work directory, to be turned into a regression test.
# Usage: scripts/fuzz.sh [seconds]        default 120 seconds, with FUZZ_JOBS parallel jobs (4)
# Environment: FUZZ_JOBS, FUZZ_BUILD (build directory, default build-fuzz),
#              FUZZ_WORK (work directory, default a fresh temporary one).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang libclang-rt-14-dev
seconds=${1:-120}
jobs=${FUZZ_JOBS:-4}
dir=${FUZZ_BUILD:-build-fuzz}
work=${FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/kelvor-fuzz.XXXXXX")}

cmake -S . -B "$dir" -DKELVOR_FUZZ=ON -DKELVOR_BUILD_TESTS=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" --target fuzz_exports -j "${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The committed inputs stay as they are: the fuzzer adds its finds to a copy.
fuzzer="$(cd "$dir" && pwd)/fuzz_exports"
mkdir -p "$work/corpus"
cp fuzz/corpus/* "$work/corpus/"
echo "fuzzing for ${seconds}s with $jobs jobs in $work"
status=0
(cd "$work" && "$fuzzer" corpus -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -jobs="$jobs" -workers="$jobs" -print_final_stats=1 -artifact_prefix="$work/" >"$work/fuzz.log" 2>&1) || status=$?

# Figures of every job: runs, edges covered, inputs added.
runs=0
for log in "$work"/fuzz-*.log; do
  [ -f "$log" ] || continue
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=$((runs + ${n:-0}))
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  echo "$(basename "$log"): ${n:-?} runs, ${cov:-cov: ?} edges"
done
echo "total: $runs runs"

findings=$(ls "$work" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' || true)
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
  echo "FUZZING FOUND A PROBLEM (exit $status):"
  for f in $findings; do echo "  $work/$f"; done
  grep -h -A3 -E '==kelvor fuzz finding==|ERROR: |runtime error' "$work"/fuzz-*.log "$work/fuzz.log" 2>/dev/null | head -40
  exit 1
fi
echo "no findings"
