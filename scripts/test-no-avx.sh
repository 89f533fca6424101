#!/bin/sh
# The suite under an emulated x86-64 processor without AVX (qemu-user, model Westmere: SSE4.2,
# no AVX, no XSAVE), with the AVX2 versions built in. The load hook must then install the
# baseline and SSSE3 versions only, so an AVX instruction anywhere on those paths ends its test
# program with SIGILL instead of passing unnoticed on a processor that has AVX.
# Usage: scripts/test-no-avx.sh        (build in build-noavx-cpu/, shared with test-avx2-no-fma.sh)
set -eu
cd "$(dirname "$0")/.."
exec scripts/test-emulated-cpu.sh Westmere 'ssse3 1 sse4.1 1 avx2 0 fma 0'
