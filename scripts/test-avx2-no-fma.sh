#!/bin/sh
# The suite under an emulated x86-64 processor with AVX2 but without FMA (qemu-user, model
# Haswell without FMA; the other features left out are ones qemu-user cannot emulate), with the
# AVX2 versions built in. The load hook must then install the AVX2 versions but none of the fused
# multiply-add ones, so an FMA instruction on an AVX2 path ends its test program with SIGILL.
# Usage: scripts/test-avx2-no-fma.sh   (build in build-noavx-cpu/, shared with test-no-avx.sh)
set -eu
cd "$(dirname "$0")/.."
exec scripts/test-emulated-cpu.sh Haswell-noTSX,-fma,-pcid,-x2apic,-tsc-deadline,-invpcid 'ssse3 1 sse4.1 1 avx2 1 fma 0'
