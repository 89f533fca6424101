#!/bin/sh
# Builds the library and runs the whole test suite.
# Usage: scripts/test.sh                  plain build in build/
#        scripts/test.sh --sanitize       AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#        scripts/test.sh --no-isa-clones  without the AVX2 versions of the hot loops, in build-noisa/
#                                         (with --sanitize as well: build-asan-noisa/)
set -eu
cd "$(dirname "$0")/.."
sanitize=0
clones=ON
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --no-isa-clones) clones=OFF ;;
    *) echo "scripts/test.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$sanitize" = 1 ]; then
  dir=build-asan
  set -- -DKELVOR_SANITIZE=ON
else
  dir=build
  set --
fi
[ "$clones" = OFF ] && dir="$dir-noisa"
# The option stays off by itself where the versions cannot be built (not GCC on x86-64 Linux).
cmake -S . -B "$dir" "$@" -DKELVOR_ISA_CLONES="$clones" >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -j "$jobs" --output-on-failure
