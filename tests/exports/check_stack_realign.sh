#!/bin/sh
# 32-bit x86: a caller may arrive with the stack only 4-byte aligned. Every function that other
# code reaches by name or through a kernel table (a strong global symbol of its object: the
# export implementations and the table entries) and that moves 32-byte vectors to or from its
# frame with an aligned move must therefore realign the frame to 32 bytes itself (and $-32 on
# esp). The others are called only from inside the library: local functions, whose callers the
# compiler knows, and template instances that take 32-byte vectors by value, which the calling
# convention makes every caller pass on a 32-byte-aligned stack.
# Usage: check_stack_realign.sh <objdump> <nm> <object> ...
set -eu
objdump=$1
nm=$2
shift 2
status=0
for object in "$@"; do
  "$nm" "$object" | awk '$2 != "T" { print $3 }' > "${TMPDIR:-/tmp}/kelvor-local-$$"
  "$objdump" -d --no-show-raw-insn "$object" | awk -v exempts="${TMPDIR:-/tmp}/kelvor-local-$$" -v object="$object" '
    BEGIN { while ((getline line < exempts) > 0) exempt[line] = 1 }
    function finish() {
      if (name != "" && spills && !(name in exempt)) checked++
      if (name != "" && spills && !realigned && !(name in exempt)) {
        printf "%s: aligned 32-byte stack move without realignment in %s\n", object, name; bad++
      }
    }
    /^[0-9a-f]+ <.*>:$/ { finish(); name = $2; sub(/^</, "", name); sub(/>:$/, "", name); spills = 0; realigned = 0; next }
    /\tand +\$0xffffffe0,%esp/ { realigned = 1 }
    /\tvmov(aps|apd|dqa) .*%ymm[0-9]+.*\(%e(sp|bp)\)|\tvmov(aps|apd|dqa) .*\(%e(sp|bp)\).*%ymm[0-9]+/ { spills++ }
    END { finish(); if (checked) printf "%s: %d functions with aligned 32-byte stack moves checked\n", object, checked; exit bad > 0 }' || status=1
done
rm -f "${TMPDIR:-/tmp}/kelvor-local-$$"
[ "$status" = 0 ] && echo "every export implementation and table entry with aligned 32-byte stack moves realigns its frame"
exit "$status"
