#!/bin/sh
# Builds the library for several targets, runs bench/timing's kelvor_timing on each in one run
# on this machine, and prints per call the median time of every build, its ratio to the x86_64
# build (x86_64 time / that build's time: below 1 is slower), and whether the tables of output
# hashes of all builds are byte-identical.
#   x86_64         Linux x86_64, AVX2 versions built in (build/, as scripts/test.sh)
#   x86_64-noavx2  the same without the AVX2 versions (build-noavx2/, as scripts/test.sh --no-avx2)
#   i686           Linux 32-bit x86 (build-x-i686/)
#   win32, win64   the Windows DLLs under Wine (build-x-win32/, build-x-win64/)
# aarch64 is left out by default: under qemu-user its times mean nothing; its hash table is
# checked by its test suite (tests/hashes).
# Usage: scripts/bench-targets.sh [--reps N] [--rounds N] [--quick] [target ...]
#   --rounds N  time every build N times, the builds taking turns (default 3), and keep per call
#               the smallest of the N medians: the speed of a shared machine drifts over a run,
#               and a build timed in one stretch would carry the drift into its ratios
#   --quick  three runs per call at 960x540, one round (a check that the script works, not a
#            measurement)
# Install the tool chains first with scripts/test-all-targets.sh (or its package lists).
set -eu
cd "$(dirname "$0")/.."

reps=11
rounds=3
size=1920x1080
targets=""
while [ $# -gt 0 ]; do
  case $1 in
    --reps) reps=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --quick) reps=3; rounds=1; size=960x540 ;;
    x86_64|x86_64-noavx2|i686|win32|win64|aarch64) targets="$targets $1" ;;
    *) echo "scripts/bench-targets.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
targets=${targets:-x86_64 x86_64-noavx2 i686 win32 win64}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
out=$(mktemp -d "${TMPDIR:-/tmp}/kelvorfuncs-bench.XXXXXX")
wine_root=""
cleanup() {
  if [ -n "$wine_root" ]; then
    for arch in win32 win64; do
      [ -d "$wine_root/$arch" ] || continue
      WINEPREFIX="$wine_root/$arch/prefix" TMPDIR="$wine_root/$arch/tmp" wineserver -k 2>/dev/null || true
      WINEPREFIX="$wine_root/$arch/prefix" TMPDIR="$wine_root/$arch/tmp" wineserver -w 2>/dev/null || true
    done
    rm -rf "$wine_root"
  fi
  rm -rf "$out"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

build() {  # folder, toolchain file or "", cmake arguments...
  dir=$1
  toolchain=$2
  shift 2
  # The tool chain is given only to a new folder (an existing one keeps its own).
  if [ -n "$toolchain" ] && [ ! -f "$dir/CMakeCache.txt" ]; then
    set -- -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain" "$@"
  fi
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target kelvor_timing >/dev/null
}

# One headless Wine prefix per width, made before the first run of its build (a 32-bit prefix
# cannot run 64-bit programs). The runs happen in pipelines, that is in subshells: everything they
# need is set up here, in the script's own shell.
wine_env() {  # win32|win64
  export WINEPREFIX="$wine_root/$1/prefix" TMPDIR="$wine_root/$1/tmp" WINEARCH=$1 WINEDEBUG=-all \
         WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
}
make_prefix() {  # win32|win64
  [ -n "$wine_root" ] || wine_root=$(mktemp -d "${TMPDIR:-/tmp}/kelvorfuncs-wine.XXXXXX")
  [ -d "$wine_root/$1" ] && return
  mkdir -p "$wine_root/$1/prefix" "$wine_root/$1/tmp"
  (wine_env "$1"; timeout 300 wineboot -i >/dev/null 2>&1)
}
wine_run() {  # win32|win64, program, arguments...
  arch=$1
  shift
  (wine_env "$arch"; wine "$@")
}

for t in $targets; do
  echo "== $t: building" >&2
  case $t in
    x86_64) build build "" -DKELVOR_AVX2=ON; run="build/kelvor_timing" ;;
    x86_64-noavx2) build build-noavx2 "" -DKELVOR_AVX2=OFF; run="build-noavx2/kelvor_timing" ;;
    i686) build build-x-i686 linux-i686.cmake; run="build-x-i686/kelvor_timing" ;;
    win32) build build-x-win32 mingw-i686.cmake; make_prefix win32
           run="wine_run win32 $PWD/build-x-win32/kelvor_timing.exe" ;;
    win64) build build-x-win64 mingw-x86_64.cmake; make_prefix win64
           run="wine_run win64 $PWD/build-x-win64/kelvor_timing.exe" ;;
    aarch64) build build-x-aarch64 linux-aarch64.cmake
             run="qemu-aarch64 -L /usr/aarch64-linux-gnu build-x-aarch64/kelvor_timing" ;;
  esac
  eval "run_$(echo "$t" | tr -c 'a-z0-9\n' '_')=\$run"
  # shellcheck disable=SC2086
  $run --hashes | tr -d '\r' >"$out/$t.hashes"
done
round=1
while [ "$round" -le "$rounds" ]; do
  for t in $targets; do
    echo "== $t: timing, round $round of $rounds" >&2
    eval "run=\$run_$(echo "$t" | tr -c 'a-z0-9\n' '_')"
    # shellcheck disable=SC2086
    $run --time --reps "$reps" --size "$size" | tr -d '\r' >>"$out/$t.times"
  done
  round=$((round + 1))
done

# The table: one row per call, one column of times per build, then the ratios to x86_64.
echo
echo "times in ms at $size, one thread, median of $reps runs, smallest of $rounds rounds; ratio = x86_64 time / build time"
awk -v targets="$targets" -v dir="$out" '
  BEGIN {
    n = split(targets, t, " ")
    for (i = 1; i <= n; i++) {
      file = dir "/" t[i] ".times"
      while ((getline line < file) > 0) {
        if (line !~ /^time /) continue
        sub(/^time /, "", line)
        name = substr(line, 1, index(line, ": ") - 1)
        value = substr(line, index(line, ": ") + 2); sub(/ .*/, "", value)
        if (!(name in seen)) { seen[name] = 1; order[++calls] = name }
        if (!((name, t[i]) in ms) || value + 0 < ms[name, t[i]] + 0) ms[name, t[i]] = value
      }
    }
    printf "%-30s", "call"
    for (i = 1; i <= n; i++) printf " %13s", t[i]
    for (i = 2; i <= n; i++) printf " %13s", "ratio " t[i]
    printf "\n"
    for (c = 1; c <= calls; c++) {
      name = order[c]
      printf "%-30s", name
      for (i = 1; i <= n; i++) printf " %13s", ((name, t[i]) in ms) ? sprintf("%.3f", ms[name, t[i]]) : "-"
      base = ms[name, t[1]]
      for (i = 2; i <= n; i++) {
        v = ms[name, t[i]]
        printf " %13s", (v > 0 && base > 0) ? sprintf("%.2f", base / v) : "-"
      }
      printf "\n"
    }
  }'

echo
first=""
same=1
for t in $targets; do
  lines=$(grep -c '^hash ' "$out/$t.hashes" || true)
  covered=$(grep '^exports covered' "$out/$t.hashes" || echo "exports covered: ?")
  if [ -z "$first" ]; then
    first=$t
    echo "output hashes of $t: $lines calls, $covered"
  elif cmp -s "$out/$first.hashes" "$out/$t.hashes"; then
    echo "output hashes of $t: identical to $first"
  else
    same=0
    echo "output hashes of $t: DIFFERENT from $first:"
    diff "$out/$first.hashes" "$out/$t.hashes" | sed 's/^/    /' | head -n 40
  fi
done
if cmp -s "$out/$first.hashes" tests/hashes/expected_hashes.txt; then
  echo "output hashes of $first: identical to tests/hashes/expected_hashes.txt"
else
  same=0
  echo "output hashes of $first: DIFFERENT from tests/hashes/expected_hashes.txt"
fi
[ "$same" = 1 ] && echo "all output hash tables are byte-identical"
[ "$same" = 1 ]
