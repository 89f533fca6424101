#!/bin/sh
# GCC for 64-bit Windows cannot realign the stack under its unwind tables, so a 32-byte stack slot
# may be only 16-byte aligned there, and an aligned 32-byte move to or from it faults. The
# library's objects are assembled with every aligned vector move turned into an unaligned one;
# this check reads the DLL's code and fails on any aligned (or non-temporal, which needs the same
# alignment) 32-byte move whose address is based on rsp or rbp. Running the kernels cannot show
# this: whether a slot happens to be 32-byte aligned depends on the caller's stack.
# With expect-avx2 1 it also fails when the DLL holds no 32-byte vector code at all.
# Usage: check_stack_vector_moves.sh <objdump> <dll> <expect-avx2: 0|1>
set -eu
objdump=$1
dll=$2
expect_avx2=$3
"$objdump" -d --no-show-raw-insn "$dll" | awk -v expect="$expect_avx2" '
  /^[0-9a-f]+ <.*>:$/ { name = $0; next }
  /%ymm/ { ymm++ }
  /\tv(movdqa|movdqa32|movdqa64|movaps|movapd|movntdq|movntdqa|movntps|movntpd)[ \t]/ && /%ymm/ && /\(%r[sb]p[,)]/ {
    printf "aligned 32-byte move on the stack in %s\n    %s\n", name, $0
    bad++
  }
  END {
    printf "%d instructions on 32-byte registers, %d aligned 32-byte moves addressing the stack\n", ymm, bad
    if (expect == 1 && ymm == 0) { print "no 32-byte vector code: the AVX2 versions are missing"; exit 1 }
    exit bad > 0
  }'
