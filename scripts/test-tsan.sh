#!/bin/sh
# Builds the concurrency test (every export from many threads at once) with ThreadSanitizer and
# runs it; a data race, or a result that differs from the single-threaded run, fails the script.
# The kernel tables hold the versions this processor allows, as in the shipped library.
# Usage: scripts/test-tsan.sh             build directory build-tsan (TSAN_BUILD overrides it)
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${TSAN_BUILD:-build-tsan}
cmake -S . -B "$dir" -DKELVOR_TSAN=ON >/dev/null
cmake --build "$dir" --target test_concurrency -j "${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# halt_on_error: the first race ends the run with a failure.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" "$dir/tests/robustness/test_concurrency"
