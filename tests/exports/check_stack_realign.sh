#!/bin/sh
# 32-bit x86: every function of the shipped library that moves 32-byte vectors to or from its
# stack frame with an aligned move realigns that frame to 32 bytes itself (and $-32 on esp),
# since the caller's stack may be only 4-byte aligned.
# Usage: check_stack_realign.sh <objdump> <library>
set -eu
"$1" -d -C --no-show-raw-insn "$2" | awk '
  function finish() {
    if (name != "" && spills && !realigned) { printf "aligned 32-byte stack move without realignment: %s\n", name; bad++ }
  }
  /^[0-9a-f]+ <.*>:$/ { finish(); name = $0; spills = 0; realigned = 0; next }
  /\tand +\$0xffffffe0,%esp/ { realigned = 1 }
  /\tvmov(aps|apd|dqa) .*%ymm[0-9]+.*\(%e(sp|bp)\)|\tvmov(aps|apd|dqa) .*\(%e(sp|bp)\).*%ymm[0-9]+/ { spills++; checked++ }
  END {
    finish()
    printf "%d aligned 32-byte stack moves checked, %d functions without realignment\n", checked, bad
    exit bad > 0
  }'
