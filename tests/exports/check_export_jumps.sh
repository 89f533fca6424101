#!/bin/sh
# Every export entry (a nuqi... function of the library) passes its arguments on untouched:
# it ends in one indirect jump through its slot and calls nothing but, in 32-bit
# position-independent code, the helper that reads the program counter. On 32-bit x86 an entry
# that calls its slot instead builds and realigns a frame and copies the arguments on every call.
# Usage: check_export_jumps.sh <objdump> <library> ...
set -eu
objdump=$1
shift
status=0
for library in "$@"; do
  "$objdump" -d --no-show-raw-insn "$library" | awk -v library="$library" '
    function finish() {
      if (name == "") return
      checked++
      if (jumps != 1 || calls || realigned) {
        printf "%s: %s is not a single jump through its slot (%d indirect jumps, %d calls, realigned %d)\n",
               library, name, jumps, calls, realigned
        bad++
      }
    }
    /^[0-9a-f]+ <.*>:$/ {
      finish()
      name = $2; sub(/^</, "", name); sub(/>:$/, "", name)
      if (name !~ /^_?nuqi[A-Z]/) name = ""
      jumps = 0; calls = 0; realigned = 0; next
    }
    name == "" { next }
    /[\t ]jmp +\*/ { jumps++ }
    /\tcall/ && !/get_pc_thunk/ { calls++ }
    /\tand +\$0x[0-9a-f]+,%[er]sp/ { realigned = 1 }
    END { finish(); printf "%s: %d export entries checked\n", library, checked; exit bad > 0 }' || status=1
done
[ "$status" = 0 ] && echo "every export entry is a single jump through its slot"
exit "$status"
