#!/bin/sh
# kelvor's JPEG codec beside cjpeg/djpeg (Debian's libjpeg-turbo-progs) in one run: a 6000x4000
# colour chart encoded at quality 85 in 4:4:4, 4:2:0 and progressive 4:2:0, and each file
# decoded, the two programs interleaved run by run so both see the same machine load. Prints
# the median wall time of N runs (default 5) and the peak resident memory of each.
# Usage: bench/codec/compare-codecs.sh [runs]      (builds build/ when its kelvor is missing)
# KELVOR=path/to/kelvor measures another build (an older one, for a before/after table).
set -eu
cd "$(dirname "$0")/../.."
runs=${1:-5}
scripts/install-deps.sh libjpeg-turbo-progs time
if [ -n "${KELVOR:-}" ]; then
  kelvor=$(cd "$(dirname "$KELVOR")" && pwd)/$(basename "$KELVOR")
else
  [ -x build/tools/kelvor ] || { cmake -S . -B build >/dev/null && cmake --build build -j8 --target kelvor >/dev/null; }
  kelvor="$PWD/build/tools/kelvor"
fi
# The files live in memory (/dev/shm where there is one): kelvor syncs its outputs to the disk
# and djpeg/cjpeg do not, so on a disk the comparison would time the disk's sync, not the codecs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then TMPDIR=/dev/shm; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvor-codec.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$kelvor" testchart chart.ppm --size 6000x4000 --colour -q

# One run: wall milliseconds and peak RSS in KiB, "ms kib". GNU time gives the memory; its wall
# time counts only hundredths of a second, so the milliseconds come from the clock around it.
once() {
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o t.txt "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v ns=$((end - start)) '{ printf "%.1f %d\n", ns / 1e6, $1 }' t.txt
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

compare() {  # label, kelvor command, peer command
  : >k.txt; : >p.txt
  i=0
  while [ "$i" -lt "$runs" ]; do
    once sh -c "$2" >>k.txt
    once sh -c "$3" >>p.txt
    i=$((i + 1))
  done
  km=$(cut -d' ' -f1 k.txt | median); pm=$(cut -d' ' -f1 p.txt | median)
  kr=$(cut -d' ' -f2 k.txt | sort -n | tail -1); pr=$(cut -d' ' -f2 p.txt | sort -n | tail -1)
  awk -v l="$1" -v km="$km" -v pm="$pm" -v kr="$kr" -v pr="$pr" 'BEGIN {
    printf "| %-24s | %6.1f ms %7.1f MB | %6.1f ms %7.1f MB | %5.2fx |\n", l, km, kr / 1024, pm, pr / 1024, pm / (km > 0 ? km : 1) }'
}

echo "6000x4000 colour chart, quality 85, median of $runs runs (speed: peer time / kelvor time)"
echo "| operation                | kelvor                | cjpeg/djpeg           | speed |"
echo "|---|---|---|---|"
compare "encode 4:4:4" "$kelvor jpeg-encode chart.ppm k444.jpg --quality 85 --sample 444" \
  "cjpeg -quality 85 -sample 1x1 -outfile p444.jpg chart.ppm"
compare "encode 4:2:0" "$kelvor jpeg-encode chart.ppm k420.jpg --quality 85 --sample 420" \
  "cjpeg -quality 85 -sample 2x2 -outfile p420.jpg chart.ppm"
compare "encode progressive 4:2:0" "$kelvor jpeg-encode chart.ppm kp.jpg --quality 85 --sample 420 --progressive" \
  "cjpeg -quality 85 -sample 2x2 -progressive -outfile pp.jpg chart.ppm"
compare "decode 4:4:4" "$kelvor jpeg-decode p444.jpg k.ppm" "djpeg -pnm -outfile d.ppm p444.jpg"
compare "decode 4:2:0" "$kelvor jpeg-decode p420.jpg k.ppm" "djpeg -pnm -outfile d.ppm p420.jpg"
compare "decode progressive 4:2:0" "$kelvor jpeg-decode pp.jpg k.ppm" "djpeg -pnm -outfile d.ppm pp.jpg"
