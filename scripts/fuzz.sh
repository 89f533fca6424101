#!/bin/sh
# Fuzzes every export for a bounded time and fails on any finding. Two phases:
#  1. the libFuzzer target of fuzz/, built by clang with AddressSanitizer and
#     UndefinedBehaviorSanitizer (errors abort), from a copy of the committed corpus;
#  2. the same harness built by GCC with the same sanitizers (KELVOR_SANITIZE), replaying the
#     corpus and the finds of phase 1, then mutating them at random for the rest of its time.
# Both builds contain the AVX2 versions, and the kernel tables pick them on a processor with AVX2.
# A finding (crash, sanitizer report, failed harness check, timeout, out-of-memory) leaves its
# input in the work directory, to be turned into a regression test.
# Usage: scripts/fuzz.sh [seconds [replay-seconds]]        defaults 120 and 60
# Environment: FUZZ_JOBS (parallel libFuzzer jobs, 4), FUZZ_WORK (work directory, default a fresh
#   temporary one), FUZZ_BUILD / FUZZ_ASAN_BUILD (build directories, build-fuzz / build-fuzz-asan),
#   BUILD_JOBS (parallel compile jobs, default all processors).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang libclang-rt-14-dev
seconds=${1:-120}
replay=${2:-60}
jobs=${FUZZ_JOBS:-4}
dir=${FUZZ_BUILD:-build-fuzz}
asan=${FUZZ_ASAN_BUILD:-build-fuzz-asan}
work=${FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/kelvor-fuzz.XXXXXX")}
compile_jobs=${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}

report_and_fail() {
  echo "FUZZING FOUND A PROBLEM: $1"
  ls "$work" | grep -E '^(crash|leak|timeout|oom|slow-unit)-|^fuzz-replay-finding$' | sed "s|^|  $work/|" || true
  grep -h -A3 -E '==kelvor fuzz finding==|ERROR: |runtime error' "$work"/*.log 2>/dev/null | head -40
  exit 1
}

# ---- phase 1: libFuzzer ----
cmake -S . -B "$dir" -DKELVOR_FUZZ=ON -DKELVOR_BUILD_TESTS=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" --target fuzz_exports -j "$compile_jobs"
fuzzer="$(cd "$dir" && pwd)/fuzz_exports"
# The committed inputs stay as they are: the fuzzer adds its finds to a copy.
mkdir -p "$work/corpus"
cp fuzz/corpus/* "$work/corpus/"
echo "libFuzzer: ${seconds}s with $jobs jobs in $work"
status=0
(cd "$work" && "$fuzzer" corpus -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -jobs="$jobs" -workers="$jobs" -print_final_stats=1 -artifact_prefix="$work/" >"$work/fuzz.log" 2>&1) || status=$?
runs=0
for log in "$work"/fuzz-*.log; do
  [ -f "$log" ] || continue
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=$((runs + ${n:-0}))
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  echo "  $(basename "$log"): ${n:-?} runs, ${cov:-cov: ?} edges"
done
echo "  total: $runs runs"
if ls "$work" | grep -qE '^(crash|leak|timeout|oom|slow-unit)-' || [ "$status" -ne 0 ]; then
  report_and_fail "libFuzzer (exit $status)"
fi

# ---- phase 2: GCC build with the sanitizers, replay and random mutation ----
cmake -S . -B "$asan" -DKELVOR_SANITIZE=ON >/dev/null
cmake --build "$asan" --target fuzz_replay -j "$compile_jobs"
echo "GCC replay: $(ls "$work/corpus" | wc -l) inputs, then ${replay}s of mutations"
"$asan/tests/robustness/fuzz_replay" "$work/corpus" --seconds="$replay" --seed="$(date +%s)" \
    --artifact="$work/fuzz-replay-finding" >"$work/replay.log" 2>&1 || report_and_fail "GCC replay"
sed 's/^/  /' "$work/replay.log"
echo "no findings"
