#!/bin/sh
# Lists the source files whose lines one call of an export executes, from a coverage build
# (build-callpath/): the measure of how far an export is from its innermost kernel.
# Usage: scripts/call-path.sh nuqiAdd_16s_C1IRSfs | nuqiResize_8u_C1R | nuqiFilter_16s_C1R
# (scripts/call-path/call_path.cpp says which arguments each call gets.)
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: scripts/call-path.sh EXPORT" >&2; exit 2; }
dir=build-callpath
cmake -S . -B "$dir" -DKELVOR_BUILD_TESTS=OFF -DKELVOR_CALL_PATH=ON -DCMAKE_CXX_FLAGS=--coverage >/dev/null
cmake --build "$dir" --target call_path -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
find "$dir" -name '*.gcda' -delete
"$dir/scripts/call-path/call_path" "$1"
# gcov's JSON lists every source file an object's code came from, headers included; a file
# counts when one of its lines ran.
find "$dir" -name '*.gcda' | while read -r f; do
  (cd "$(dirname "$f")" && gcov --json-format --stdout "$(basename "$f")" 2>/dev/null)
done | python3 -c '
import json, sys, os
root = os.path.realpath(sys.argv[1])
ran = {}
for line in sys.stdin:
    line = line.strip()
    if not line.startswith("{"): continue
    for f in json.loads(line)["files"]:
        path = os.path.realpath(f["file"]) if os.path.isabs(f["file"]) else f["file"]
        if not path.startswith(root + "/") or path.startswith(root + "/scripts/"): continue
        n = sum(1 for l in f["lines"] if l["count"] > 0)
        if n: ran[os.path.relpath(path, root)] = ran.get(os.path.relpath(path, root), 0) + n
for p in sorted(ran): print(f"{ran[p]:5d} lines  {p}")
print(f"{len(ran)} files")
' "$PWD"
