#!/bin/sh
# Runs a program under qemu-x86_64 on the processor model KELVOR_QEMU_CPU names: the test
# emulator of build-noavx-cpu/, which the legs on emulated processors share, each with its own
# model (scripts/test-emulated-cpu.sh).
: "${KELVOR_QEMU_CPU:?names the emulated processor model (scripts/test-emulated-cpu.sh sets it)}"
exec qemu-x86_64 -cpu "$KELVOR_QEMU_CPU" "$@"
