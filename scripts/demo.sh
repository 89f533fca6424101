#!/bin/sh
# Builds the library and runs its main job: the quick-start example program.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build >/dev/null
cmake --build build -j "$jobs" --target quickstart
./build/examples/quickstart
