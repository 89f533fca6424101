#!/bin/sh
# Fuzzes the kelvor tool's two parsers (Netpbm reader, JPEG decoder) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer, each for a bounded time.
# Usage: scripts/fuzz-tool-parsers.sh [SECONDS_PER_TARGET]   (default 60)
# Builds in build-tool-fuzz/ with clang (-DKELVOR_FUZZ=ON); the corpora grow in
# build-tool-fuzz/corpus-*/ from run to run; a crash leaves its input in build-tool-fuzz/crashes/
# and makes the script exit with status 1.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
command -v clang++ >/dev/null 2>&1 || { echo "fuzz-tool-parsers: clang++ is needed (apt-get install clang)" >&2; exit 2; }
dir=build-tool-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELVOR_FUZZ=ON \
      -DKELVOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$jobs" --target fuzz_tool_pnm fuzz_tool_jpeg fuzz_tool_seeds >/dev/null
mkdir -p "$dir/corpus-pnm" "$dir/corpus-jpeg" "$dir/seeds-pnm" "$dir/seeds-jpeg" "$dir/crashes"
"$dir/tools/fuzz/fuzz_tool_seeds" "$dir/seeds-pnm" "$dir/seeds-jpeg"

status=0
for target in pnm jpeg; do
  log="$dir/fuzz-$target.log"
  echo "fuzz_tool_$target: $seconds s"
  if ! "$dir/tools/fuzz/fuzz_tool_$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -dict="tools/fuzz/$target.dict" \
        -artifact_prefix="$dir/crashes/$target-" "$dir/corpus-$target" "$dir/seeds-$target" >"$log" 2>&1; then
    status=1
    echo "  FAILED: see $log and $dir/crashes/" >&2
  fi
  # The figures of the run: executions, speed, coverage and corpus.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  corpus=$(ls "$dir/corpus-$target" | wc -l)
  echo "  $runs runs, $speed per second, $cov edges, corpus $corpus files"
done
exit $status
