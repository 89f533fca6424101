#!/bin/sh
# Builds the library and runs the whole test suite.
# Usage: scripts/test.sh                  plain build in build/
#        scripts/test.sh --sanitize       AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#        scripts/test.sh --no-avx2        without the AVX2 versions of the hot kernels, in build-noavx2/
#                                         (with --sanitize as well: build-asan-noavx2/)
set -eu
cd "$(dirname "$0")/.."
sanitize=0
avx2=ON
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --no-avx2) avx2=OFF ;;
    *) echo "scripts/test.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
# The Python package: its compiled module, the wheel and venv install test, the Dask example.
scripts/install-deps.sh python3-dev python3-pybind11 python3-setuptools python3-wheel python3-build python3-pip \
  python3-venv python3-dask
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$sanitize" = 1 ]; then
  dir=build-asan
  set -- -DKELVOR_SANITIZE=ON
else
  dir=build
  set --
fi
[ "$avx2" = OFF ] && dir="$dir-noavx2"
# The option stays off by itself where the versions cannot be built (processors other than x86).
cmake -S . -B "$dir" "$@" -DKELVOR_AVX2="$avx2" >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -j "$jobs" --output-on-failure
