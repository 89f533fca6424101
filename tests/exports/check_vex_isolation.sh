#!/bin/sh
# Every instruction of a wider set in the shipped library lies in a function of that set's
# namespace (kelvor::avx2, kelvor::avx2fma) or in a template instantiated for that set's vector
# type (kelvor::Avx2 as a template argument), so no baseline path can reach one: a header's inline
# function or template compiled inside an AVX2 region and kept by the linker for every caller
# would show up here as a VEX-encoded instruction in a function of another name.
# Usage: check_vex_isolation.sh <objdump> <library>
set -eu
objdump=$1
library=$2
"$objdump" -d -C --no-show-raw-insn "$library" | awk '
  /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); next }
  # VEX-encoded instructions are exactly the ones whose mnemonic starts with v (vmovdqu,
  # vpaddw, vzeroupper, ...); the few other v-instructions are system instructions.
  /^ +[0-9a-f]+:\t+v[a-z0-9]+/ {
    if (name !~ /kelvor::avx2(fma)?::/ && name !~ /kelvor::Avx2/) { bad[name] = $0; count++ }
    vex++
  }
  END {
    for (n in bad) printf "VEX instruction outside an AVX2 version: %s\n    %s\n", n, bad[n]
    printf "%d VEX instructions, %d outside the AVX2 versions\n", vex, count
    exit count > 0
  }'
