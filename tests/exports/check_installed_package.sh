#!/bin/sh
# Installs the built library into a scratch prefix, then builds and runs a small consumer once
# through find_package(kelvorfuncs) and once through pkg-config.
set -eu
build=$1
consumer=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"

cmake -S "$consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" > "$work/configure.log"
cmake --build "$work/cmake-build" > "$work/build.log"
# KELVOR_EMULATOR: the command that runs a program of a cross build (empty for a native one).
# shellcheck disable=SC2086
LD_LIBRARY_PATH="$work/prefix/lib:${LD_LIBRARY_PATH:-}" ${KELVOR_EMULATOR:-} "$work/cmake-build/consumer"

# lib/, lib64/ or a multiarch folder such as lib/x86_64-linux-gnu/ (a build for prefix /usr).
libdir=$(find "$work/prefix" -type d -name pkgconfig -path "*/lib*" | head -n 1)
# The .pc file names the final install prefix; point it at the scratch prefix for this check.
flags=$(PKG_CONFIG_PATH="$libdir" pkg-config --define-variable=prefix="$work/prefix" \
        --define-variable=libdir="$(dirname "$libdir")" \
        --define-variable=includedir="$work/prefix/include" --cflags --libs kelvorfuncs)
# shellcheck disable=SC2086
${CC:-cc} ${CFLAGS:-} -std=c99 "$consumer/consumer.c" $flags -o "$work/pc-consumer"
# shellcheck disable=SC2086
LD_LIBRARY_PATH="$(dirname "$libdir"):${LD_LIBRARY_PATH:-}" ${KELVOR_EMULATOR:-} "$work/pc-consumer"
