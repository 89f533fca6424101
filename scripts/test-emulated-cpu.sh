#!/bin/sh
# The suite under qemu-x86_64 on an emulated x86-64 processor model, with the AVX2 versions built
# in (the legs scripts/test-no-avx.sh and scripts/test-avx2-no-fma.sh). The load hook must then
# install exactly the versions the model allows, so an instruction the model lacks, on any path
# the library takes there, ends its test program with SIGILL instead of passing unnoticed on a
# processor that has it.
# The legs share one build, build-noavx-cpu/: its tests start through scripts/qemu-x86_64-model.sh,
# which takes the model from KELVOR_QEMU_CPU, so a second leg costs only its test run.
# Usage: scripts/test-emulated-cpu.sh MODEL 'ssse3 S sse4.1 S avx2 A fma F'
#   MODEL as qemu's -cpu takes it; the second argument is the kernel choice the library must make
#   on it (1 or 0 per set). JOBS=n limits the parallel build and tests.
set -eu
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/test-emulated-cpu.sh MODEL 'ssse3 S sse4.1 S avx2 A fma F'" >&2
  exit 2
fi
scripts/install-deps.sh qemu-user
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
dir=build-noavx-cpu
# The model is set for the build as well: the build lists the cases of one test program through
# the emulator.
KELVOR_QEMU_CPU=$1
export KELVOR_QEMU_CPU
cmake -S . -B "$dir" -DKELVOR_AVX2=ON "-DCMAKE_CROSSCOMPILING_EMULATOR=$PWD/scripts/qemu-x86_64-model.sh" >/dev/null
cmake --build "$dir" -j "$jobs"
# The library must see the model asked for: qemu leaves out, with only a warning, a feature it
# cannot emulate, and a leg on the wrong model would pass without testing what it is for.
choice=$(scripts/qemu-x86_64-model.sh "$dir/tests/frame/test_frame" \
  --gtest_filter=CpuProbe.ChoiceAgreesWithTheCompilersFeatureCheck | sed -n 's/^kernel choice: //p')
if [ "$choice" != "$2" ]; then
  echo "processor model $1: the library chose '$choice', expected '$2'" >&2
  exit 1
fi
echo "processor model $1: kernel choice $choice"
ctest --test-dir "$dir" -j "$jobs" --timeout 900 --output-on-failure
