#!/bin/sh
# The binary interface of the built library against the committed baseline:
#   abi/kelvorfuncs.abi        the exports, their signatures and the records they take, from the
#                              shared library's debug information (abidw);
#   abi/kelvorfuncs-types.abi  every type of the header with the enumerations' values, from the
#                              header probe (abi/header_probe.c).
# Any difference fails (abidiff), with the report. After a deliberate change of the interface,
# `abi/check-abi.sh --update ...` rewrites both files; commit them together with a CHANGELOG.md
# line (the test abi_changelog checks that).
# Usage: abi/check-abi.sh [--update] LIBRARY PROBE INCLUDE_DIR GENERATED_INCLUDE_DIR
set -eu
update=0
if [ "${1:-}" = --update ]; then update=1; shift; fi
library=$1 probe=$2 include=$3 generated=$4
abi=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvorfuncs-abi.XXXXXX")
trap 'rm -rf "$work"' EXIT

# No paths, compilation folders or line numbers: they change without the interface changing.
dump() {  # output, binary, extra options
  out=$1 bin=$2; shift 2
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed \
        --headers-dir "$include" --headers-dir "$generated" --drop-private-types "$@" \
        --out-file "$out" "$bin"
}
# The library: its exported functions and the types they reach (the entry file's view of the C++
# library's declarations is left out).
dump "$work/kelvorfuncs.abi" "$library" --exported-interfaces-only
dump "$work/kelvorfuncs-types.abi" "$probe" --load-all-types

if [ "$update" = 1 ]; then
  cp "$work/kelvorfuncs.abi" "$work/kelvorfuncs-types.abi" "$abi/"
  echo "abi: baseline rewritten in $abi; add a CHANGELOG.md line in the same commit"
  exit 0
fi

status=0
if ! abidiff "$abi/kelvorfuncs.abi" "$work/kelvorfuncs.abi" > "$work/exports.diff" 2>&1; then
  echo "abi: the exports or the records they take differ from abi/kelvorfuncs.abi:"
  cat "$work/exports.diff"
  status=1
fi
if ! abidiff --non-reachable-types "$abi/kelvorfuncs-types.abi" "$work/kelvorfuncs-types.abi" \
     > "$work/types.diff" 2>&1; then
  echo "abi: the header's types or enumeration values differ from abi/kelvorfuncs-types.abi:"
  cat "$work/types.diff"
  status=1
fi
if [ "$status" = 0 ]; then
  echo "abi: the library and the header match the baseline"
else
  echo "abi: if the change is meant, run the target abi_update and add a CHANGELOG.md line"
fi
exit "$status"
