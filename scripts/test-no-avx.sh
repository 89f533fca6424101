#!/bin/sh
# The suite under an emulated x86-64 processor without AVX (qemu-user, model Westmere: SSE4.2,
# no AVX, no XSAVE), with the AVX2 versions built in. The load hook must then install the
# baseline and SSE4 versions only, so an AVX instruction anywhere on those paths ends its test
# program with SIGILL instead of passing unnoticed on a processor that has AVX.
# Usage: scripts/test-no-avx.sh        (build in build-noavx-cpu/)
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh qemu-user
jobs=$(nproc 2>/dev/null || echo 2)
dir=build-noavx-cpu
cpu=${KELVOR_QEMU_CPU:-Westmere}
cmake -S . -B "$dir" -DKELVOR_AVX2=ON "-DCMAKE_CROSSCOMPILING_EMULATOR=qemu-x86_64;-cpu;$cpu" >/dev/null
cmake --build "$dir" -j "$jobs"
# The probe really sees the emulated processor: no AVX2 in its kernel choice.
ctest --test-dir "$dir" -j "$jobs" --timeout 900 --output-on-failure
