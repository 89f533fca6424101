#!/bin/sh
# The compiler forms no fused multiply-add on its own (-ffp-contract=off): the only fused
# instructions of the shipped library are in the AVX2+FMA versions (namespace kelvor::avx2fma),
# whose comments prove every fused product exact. This reads the library's code on every target:
# x86 (vfmadd..., vfmsub..., vfnmadd..., vfnmsub...) and 64-bit ARM (fmadd, fmsub, fnmadd,
# fnmsub, and the vector fmla, fmls).
# Usage: check_fused_multiply_add.sh <objdump> <library>
set -eu
objdump=$1
library=$2
"$objdump" -d -C --no-show-raw-insn "$library" | awk '
  /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); next }
  /^ +[0-9a-f]+:\t+(vf(n)?m(add|sub)[a-z0-9]*|f(n)?m(add|sub)|fml[as])[ \t]/ {
    fused++
    if (name !~ /kelvor::avx2fma::/) { printf "fused multiply-add in %s\n    %s\n", name, $0; bad++ }
  }
  END {
    printf "%d fused multiply-add instructions, %d outside the AVX2+FMA versions\n", fused, bad
    exit bad > 0
  }'
